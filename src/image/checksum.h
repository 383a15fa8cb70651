// The two integrity rules of an AT BIOS image, model byte FCh and an
// 8-bit sum of zero over the banks in use: checking them, and making the
// sum right before a save.
#pragma once

#include <cstdint>

#include "image/rom_image.h"

// Sum of the bytes of banks first_bank..3, modulo 256.
int image_checksum(int first_bank, const RomImage& image);

// Which rule an image breaks, the model byte's first.
enum ImageFault { IMAGE_VALID = 0, IMAGE_NOT_AT = 1, IMAGE_BAD_SUM = 2 };
struct ImageCheck {
    ImageFault fault;
    int sum;  // image_checksum's, when the model byte is right; else 0
};

ImageCheck check_image(int first_bank, const RomImage& image);

// The byte at F000:FFFF before and after a correction; the same when the
// image already summed to zero.
struct ChecksumFix {
    uint8_t old_byte;
    uint8_t new_byte;
};

// Makes the image sum to zero by changing the byte at F000:FFFF; an image
// that already sums to zero is left alone.
ChecksumFix correct_checksum(int first_bank, RomImage& image);
