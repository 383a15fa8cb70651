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

// The inputs of one folder; -1 when it cannot be read.
int replay_folder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return -1;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string path = folder + "/" + e->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : names) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::printf("%s\n", path.c_str());
        (void)std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return static_cast<int>(names.size());
}

}  // namespace

int main(int argc, char** argv) {
    int total = 0;
    for (int i = 1; i < argc; ++i) {
        int count = replay_folder(argv[i]);
        if (count < 0) {
            (void)std::fprintf(stderr, "cannot read the corpus folder %s\n", argv[i]);
            return 1;
        }
        total += count;
    }
    if (total == 0) {
        (void)std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", total);
    return 0;
}
