// Runs a fuzz target once on every file in the folders named on the command
// line, as libFuzzer replays a corpus, so that the seed inputs are a test
// of the normal build too. A failing input aborts inside the target.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Input {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Adds the inputs of one folder to inputs; 1 when the folder or one of its
// files cannot be read. All are read before any runs: a target may change
// into a folder of its own, where a relative name no longer leads to them.
int read_folder(const std::string& folder, std::vector<Input>* inputs) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 1;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string path = folder + "/" + e->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : names) {
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) return 1;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        inputs->push_back({path, bytes});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        if (read_folder(argv[i], &inputs) != 0) {
            (void)std::fprintf(stderr, "cannot read the corpus folder %s\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        (void)std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (const Input& input : inputs) {
        std::printf("%s\n", input.path.c_str());
        (void)std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
