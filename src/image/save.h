// The S choice of the edit menu: format and split questions, checksum
// correction, then one or two output files.
#pragma once

#include "image/rom_image.h"

// Makes the image sum to zero by changing the byte at F000:FFFF, and says
// so; an image that already sums to zero is left alone silently.
void correct_checksum(int first_bank, RomImage& image);

// 0 when every file was written; 1 on a failure (message printed) or cancel.
int save_image(int first_bank, RomImage& image);
