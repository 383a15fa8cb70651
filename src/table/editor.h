// The E choice of the edit menu: one drive type after another, field by field.
#pragma once

#include "image/rom_image.h"

void edit_entry(RomImage& image);
