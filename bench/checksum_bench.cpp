// The 8-bit sum over the banks in use, run at every load and every save.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "image/bank_walk.h"
#include "image/checksum.h"
#include "test_image.h"

namespace {

void checksum(benchmark::State& state) {
    int first_bank = static_cast<int>(state.range(0));
    TestImage image;
    fill_sample_image(first_bank, image.image);
    for (auto _ : state) benchmark::DoNotOptimize(image_checksum(first_bank, image.image));
    state.SetBytesProcessed(state.iterations() * part_length(first_bank, PART_WHOLE));
    state.SetLabel(first_bank == FIRST_BANK_64K ? "64 KB" : "32 KB");
}

}  // namespace

BENCHMARK(checksum)->Arg(FIRST_BANK_64K)->Arg(FIRST_BANK_32K);
