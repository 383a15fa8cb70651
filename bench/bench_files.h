// Sample images for the benchmarks: one in memory, and the sample files
// written once into a scratch folder that is removed at exit.
#pragma once

#include <string>

#include "image/rom_image.h"

// The folder holding sample64.bin, sample32.bin and their .even/.odd halves.
const std::string& bench_dir();

// Fills banks first_bank..3 with the sample image of that size.
void fill_sample_image(int first_bank, RomImage& image);
