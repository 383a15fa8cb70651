// Filling the image from files (whole, or an even/odd pair; raw binary or
// Intel HEX) or from the running machine's BIOS, then checking it.
#pragma once

#include "image/rom_image.h"

// Asks for split or not and the file name(s). 0 when a valid image was
// loaded; 1 on a failed file, an invalid image or a cancel.
int load_from_file(int first_bank, RomImage& image);

// Copies the resident BIOS from memory_device (physical memory) into banks
// first_bank..3 and validates it.
int load_from_rom(int first_bank, RomImage& image, const char* memory_device);

// Reads the bytes of one part from the named file. 0 when all arrived;
// 1 after printing why not.
int load_image_file(int first_bank, RomImage& image, ImagePart part, const char* name);
