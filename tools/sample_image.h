// Sample AT BIOS images for trying the program and for its tests: zero
// bytes except a drive-type table holding the standard AT types, the model
// byte FCh and a checksum byte that makes the image sum to zero.
#pragma once

#include <cstdint>
#include <string>

#include "image/rom_image.h"

constexpr int SAMPLE_IMAGE_SPAN = 0x10000;

// Fills image[0..FFFFh] (offset o standing for F000:o). For 32 KB
// (first_bank 2) only offsets 8000h-FFFFh count toward the sum; the lower
// half is left zero.
void make_sample_image(int first_bank, uint8_t* image);

// The bytes a file of part holds, banks first_bank..3 of image.
std::string sample_part_bytes(const uint8_t* image, int first_bank, ImagePart part);

// Writes those bytes into a file. 0 on success.
int write_sample_file(const std::string& path, int first_bank, const uint8_t* image,
                      ImagePart part);

// Writes sample64.bin and sample32.bin into dir, and each as an even/odd
// pair (sample64.even, sample64.odd, ...). 0 on success.
int write_sample_set(const std::string& dir);
