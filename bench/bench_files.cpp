/*
 * Builds benchmark inputs on demand: the first call of bench_dir writes the sample files and
 * switches the console to the pipe backend, while fill_sample_image needs no files and copies a
 * generated image into the caller's banks.
 */
#include "bench_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console/console.h"
#include "console/pipe_console.h"
#include "image/bank_walk.h"
#include "sample_image.h"
#include "scratch_folder.h"

namespace {

struct ScratchDir {
    std::string path;
    ScratchDir() {
        path = make_scratch_folder("drivetab-bench");
        if (write_sample_set(path) != 0) {
            std::fprintf(stderr, "cannot write the sample files in %s\n", path.c_str());
            std::exit(1);
        }
        // Loading and writing report failures on the console; the pipe
        // backend puts them on standard output, where a failure shows.
        console_use(pipe_console());
    }
    ~ScratchDir() { remove_tree(path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace

const std::string& bench_dir() {
    // Built on the first call and destroyed at normal exit, so a benchmark that never asks for the
    // folder creates none.
    static ScratchDir dir;
    return dir.path;
}

void fill_sample_image(int first_bank, RomImage& image) {
    static uint8_t bytes[SAMPLE_IMAGE_SPAN];
    make_sample_image(first_bank, bytes);
    // The buffer is laid out from bank 0, so the source skips the banks below first_bank.
    scatter_part(image, first_bank, PART_WHOLE, 0, bytes + first_bank * BANK_SIZE,
                 part_length(first_bank, PART_WHOLE));
}
