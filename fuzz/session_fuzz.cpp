// Fuzz target: the whole program from the size menu, with the fuzzer's
// bytes as the keys typed. It runs in a scratch folder of short-named files
// so that typed names often hit something: a 64 KB image (a), a 32 KB image
// (b), an even/odd pair (e, o), a short file (s), a non-AT image (n), a bad
// checksum (c), and a stand-in for physical memory (m). Every way out of the
// program returns here; the folder is put back as it was after each input.
// The first byte of the input is the screen: below 20 none (keys as through
// a pipe), 20 to 200 a terminal of that many columns, above 200 a narrow one
// of 20 to 74 columns; so Tab completion and erasing across wrapped rows are
// reached too. The keys follow it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/menus.h"
#include "image/rom_image.h"
#include "sample_image.h"
#include "scratch_folder.h"
#include "scripted_console.h"

namespace {

struct FixedFile {
    const char* name;
    std::string bytes;
    struct stat info;
};

std::vector<FixedFile> g_files;
RomImage g_image;
std::string g_dir;

void put_file(FixedFile& f) {
    std::FILE* out = std::fopen(f.name, "wb");
    if (out == nullptr) std::abort();
    if (std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) != f.bytes.size()) std::abort();
    if (std::fclose(out) != 0) std::abort();
    (void)chmod(f.name, 0644);
    (void)stat(f.name, &f.info);
}

bool unchanged(const FixedFile& f) {
    struct stat now {};
    return stat(f.name, &now) == 0 && S_ISREG(now.st_mode) && now.st_ino == f.info.st_ino &&
           now.st_size == f.info.st_size && now.st_mtim.tv_sec == f.info.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == f.info.st_mtim.tv_nsec && now.st_mode == f.info.st_mode;
}

bool is_fixed(const char* name) {
    for (const FixedFile& f : g_files)
        if (std::strcmp(f.name, name) == 0) return true;
    return false;
}

// Removes whatever an input created and restores any file it replaced.
void reset_dir() {
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (!is_fixed(e->d_name)) (void)std::remove(e->d_name);
        }
        closedir(d);
    }
    for (FixedFile& f : g_files)
        if (!unchanged(f)) put_file(f);
}

void remove_scratch() { remove_tree(g_dir); }

void setup() {
    // In memory where possible: saves end with fsync, cheap only there.
    g_dir = make_scratch_folder_in("/dev/shm/", "drivetab-fuzz");
    if (g_dir.empty()) g_dir = make_scratch_folder("drivetab-fuzz");
    if (chdir(g_dir.c_str()) != 0) std::abort();
    (void)std::atexit(remove_scratch);
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    make_sample_image(FIRST_BANK_64K, image);
    std::string whole64 = sample_part_bytes(image, FIRST_BANK_64K, PART_WHOLE);
    g_files.push_back({"a", whole64, {}});
    g_files.push_back({"e", sample_part_bytes(image, FIRST_BANK_64K, PART_EVEN), {}});
    g_files.push_back({"o", sample_part_bytes(image, FIRST_BANK_64K, PART_ODD), {}});
    g_files.push_back({"s", whole64.substr(0, 40000), {}});
    std::string not_at = whole64;
    not_at[0xFFFE] = '\x00';
    g_files.push_back({"n", not_at, {}});
    std::string bad = whole64;
    bad[0x10] = '\x01';
    g_files.push_back({"c", bad, {}});
    std::string memory(0x100000, '\0');
    memory.replace(0xF0000, 0x10000, whole64);
    g_files.push_back({"m", memory, {}});
    make_sample_image(FIRST_BANK_32K, image);
    g_files.push_back({"b", sample_part_bytes(image, FIRST_BANK_32K, PART_WHOLE), {}});
    for (FixedFile& f : g_files) put_file(f);
    if (rom_image_allocate(&g_image) != 0) std::abort();
}

void run_program(void* /*context*/) {
    print_banner();
    run_menus(g_image, "m");
}

// The terminal width the first byte of an input selects (0: none).
int screen_width(uint8_t byte) {
    if (byte < 20) return 0;
    if (byte <= 200) return byte;
    return byte - 181;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_files.empty()) setup();
    for (uint8_t* bank : g_image.bank) std::memset(bank, 0, BANK_SIZE);
    int width = size > 0 ? screen_width(data[0]) : 0;
    std::string keys;
    if (size > 0) keys.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Names stay inside the scratch folder: the fuzzer must not write
    // over files elsewhere on the machine. On a terminal Tab completes ".."
    // to "../" as well, so there dots go too (no file here needs one).
    for (char& c : keys) {
        if (c == '/') c = '_';
        if (width > 0 && c == '.') c = ',';
    }
    std::string output;
    int status = scripted_console_run(keys, run_program, nullptr, &output, width);
    // The menus only end through an exit: 0, or 255 (Ctrl-C, end of input).
    if (status != 0 && status != 255) std::abort();
    reset_dir();
    return 0;
}
