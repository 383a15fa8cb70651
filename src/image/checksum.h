// The two integrity rules of an AT BIOS image: model byte FCh and an
// 8-bit sum of zero over the banks in use.
#pragma once

#include "image/rom_image.h"

// Sum of the bytes of banks first_bank..3, modulo 256.
int image_checksum(int first_bank, const RomImage& image);

// 0 when the image is an AT BIOS with a correct sum; 1 after printing why not.
int validate_image(int first_bank, const RomImage& image);
