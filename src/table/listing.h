// The D choice of the edit menu: the drive-type table listed a range at a time.
#pragma once

#include "image/rom_image.h"

void show_table(const RomImage& image);
