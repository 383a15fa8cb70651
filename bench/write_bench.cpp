// Writing a 64 KB image as one Intel HEX file and as one raw binary file,
// creating, writing and putting the file in place included.
#include <benchmark/benchmark.h>

#include <string>

#include "app/save_dialogue.h"
#include "bench_files.h"
#include "test_image.h"

namespace {

void write_64k(benchmark::State& state) {
    auto format = static_cast<OutputFormat>(state.range(0));
    std::string name = bench_dir() + (format == FORMAT_HEX ? "/out.hex" : "/out.bin");
    TestImage image;
    fill_sample_image(FIRST_BANK_64K, image.image);
    for (auto _ : state) {
        if (write_image_file(FIRST_BANK_64K, image.image, format, PART_WHOLE, name.c_str()) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 65536);
    state.SetLabel(format == FORMAT_HEX ? "Intel HEX" : "binary");
}

}  // namespace

BENCHMARK(write_64k)->Arg(FORMAT_HEX)->Arg(FORMAT_BINARY);
