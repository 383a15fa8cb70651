// The two integrity rules of an AT BIOS image, model byte FCh and an
// 8-bit sum of zero over the banks in use: checking them, and making the
// sum right before a save.
#pragma once

#include "image/rom_image.h"

// Sum of the bytes of banks first_bank..3, modulo 256.
int image_checksum(int first_bank, const RomImage& image);

// 0 when the image is an AT BIOS with a correct sum; 1 after printing why not.
int validate_image(int first_bank, const RomImage& image);

// Makes the image sum to zero by changing the byte at F000:FFFF, and says
// so; an image that already sums to zero is left alone silently.
void correct_checksum(int first_bank, RomImage& image);
