// Sample AT BIOS images for trying the program and for its tests: zero
// bytes except a drive-type table holding the standard AT types, the model
// byte FCh and a checksum byte that makes the image sum to zero.
#pragma once

#include <cstdint>
#include <string>

constexpr int SAMPLE_IMAGE_SPAN = 0x10000;

struct SampleDriveType {
    int type;
    int cylinders, heads, precomp, ecc, control, landing, sectors;
};

// The standard AT drive types written into the samples.
extern const SampleDriveType SAMPLE_DRIVE_TYPES[];
extern const int SAMPLE_DRIVE_TYPE_COUNT;

// Fills image[0..FFFFh] (offset o standing for F000:o). For 32 KB
// (first_bank 2) only offsets 8000h-FFFFh count toward the sum; the lower
// half is left zero.
void make_sample_image(int first_bank, uint8_t* image);

// Writes the image bytes of a part into a file: part 0 even, 1 odd,
// 2 whole, from offset first_bank * 4000h. 0 on success.
int write_sample_file(const std::string& path, int first_bank, const uint8_t* image, int part);
