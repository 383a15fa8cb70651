// Loading a sample image from its files, whole and as an even/odd pair,
// open and close included.
#include <benchmark/benchmark.h>

#include <string>

#include "app/load_dialogue.h"
#include "bench_files.h"
#include "image/bank_walk.h"
#include "test_image.h"

namespace {

const char* size_label(int first_bank) { return first_bank == FIRST_BANK_64K ? "64" : "32"; }

// Times load (the files into image) once an iteration.
template <typename Load>
void time_loads(benchmark::State& state, int first_bank, Load load) {
    // Made once, outside the timed loop, so allocating the banks does not count.
    TestImage image;
    for (auto _ : state) {
        if (load(image.image) != 0) {
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            state.SkipWithError("load failed");
            break;
        }
        // Makes the compiler treat the loaded bytes as used, so the stores into the image are not
        // optimised away.
        benchmark::ClobberMemory();
    }
    // A split load counts the whole image once, not each half, so its rate compares directly with
    // that of load_whole.
    state.SetBytesProcessed(state.iterations() * part_length(first_bank, PART_WHOLE));
    state.SetLabel(std::string(size_label(first_bank)) + " KB");
}

void load_whole(benchmark::State& state) {
    int first_bank = static_cast<int>(state.range(0));
    // The first call of bench_dir writes the samples; here that happens before timing starts.
    std::string name = bench_dir() + "/sample" + size_label(first_bank) + ".bin";
    time_loads(state, first_bank, [&](RomImage& image) {
        return load_image_file(first_bank, image, PART_WHOLE, name.c_str());
    });
}

void load_split(benchmark::State& state) {
    int first_bank = static_cast<int>(state.range(0));
    std::string stem = bench_dir() + "/sample" + size_label(first_bank);
    std::string even = stem + ".even";
    std::string odd = stem + ".odd";
    time_loads(state, first_bank, [&](RomImage& image) -> int {
        // A failed even half skips the odd one, and || reduces the result to 0 or 1.
        return load_image_file(first_bank, image, PART_EVEN, even.c_str()) != 0 ||
               load_image_file(first_bank, image, PART_ODD, odd.c_str()) != 0;
    });
}

}  // namespace

BENCHMARK(load_whole)->Arg(FIRST_BANK_64K)->Arg(FIRST_BANK_32K);
BENCHMARK(load_split)->Arg(FIRST_BANK_64K)->Arg(FIRST_BANK_32K);
