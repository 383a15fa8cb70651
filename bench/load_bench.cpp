// Loading a sample image from its files, whole and as an even/odd pair,
// open and close included.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_files.h"
#include "image/load.h"
#include "image/test_image.h"

namespace {

const char* size_label(int first_bank) { return first_bank == FIRST_BANK_64K ? "64" : "32"; }

void load_whole(benchmark::State& state) {
    int first_bank = static_cast<int>(state.range(0));
    std::string name = bench_dir() + "/sample" + size_label(first_bank) + ".bin";
    TestImage image;
    for (auto _ : state) {
        if (load_image_file(first_bank, image.image, PART_WHOLE, name.c_str()) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image_size_kb(first_bank) * 1024);
    state.SetLabel(std::string(size_label(first_bank)) + " KB");
}

void load_split(benchmark::State& state) {
    int first_bank = static_cast<int>(state.range(0));
    std::string stem = bench_dir() + "/sample" + size_label(first_bank);
    std::string even = stem + ".even";
    std::string odd = stem + ".odd";
    TestImage image;
    for (auto _ : state) {
        if (load_image_file(first_bank, image.image, PART_EVEN, even.c_str()) != 0 ||
            load_image_file(first_bank, image.image, PART_ODD, odd.c_str()) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image_size_kb(first_bank) * 1024);
    state.SetLabel(std::string(size_label(first_bank)) + " KB");
}

}  // namespace

BENCHMARK(load_whole)->Arg(FIRST_BANK_64K)->Arg(FIRST_BANK_32K);
BENCHMARK(load_split)->Arg(FIRST_BANK_64K)->Arg(FIRST_BANK_32K);
