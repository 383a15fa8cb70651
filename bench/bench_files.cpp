/*
 * Keeps one set of sample files on disk for the benchmarks and builds the same sort of image in
 * memory. The first call of bench_dir makes the folder, writes the files and switches the console;
 * later calls only return the path. The folder goes when the static object is destroyed at normal
 * exit.
 */
#include "bench_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <unistd.h>

#include "console/console.h"
#include "console/pipe_console.h"
#include "image/bank_walk.h"
#include "sample_image.h"

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char name[] = "/tmp/drivetab-bench-XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = name;
        if (write_sample_set(path) != 0) {
            std::fprintf(stderr, "cannot write the sample files in %s\n", name);
            std::exit(1);
        }
        // Loading and writing report failures on the console; the pipe
        // backend puts them on standard output, where a failure shows.
        console_use(pipe_console());
    }
    // FTW_DEPTH hands over a folder's entries before the folder itself, which can only be removed
    // once empty; FTW_PHYS keeps links from being followed out of it.
    ~ScratchDir() { ::nftw(path.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace

const std::string& bench_dir() {
    static ScratchDir dir;
    return dir.path;
}

void fill_sample_image(int first_bank, RomImage& image) {
    static uint8_t bytes[SAMPLE_IMAGE_SPAN];
    make_sample_image(first_bank, bytes);
    scatter_part(image, first_bank, PART_WHOLE, 0, bytes + first_bank * BANK_SIZE,
                 part_length(first_bank, PART_WHOLE));
}
