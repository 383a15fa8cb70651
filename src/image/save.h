// The S choice of the edit menu: format and split questions, checksum
// correction, then one or two output files.
#pragma once

#include "image/rom_image.h"

// 0 when every file was written; 1 on a failure (message printed) or cancel.
int save_image(int first_bank, RomImage& image);
