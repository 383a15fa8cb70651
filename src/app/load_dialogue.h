// Loading as the user meets it: the split question and name prompts, the
// files or the resident ROM read through the image library, and a message
// for every way it fails.
#pragma once

#include "image/rom_image.h"

// Asks for split or not and the file name(s). 0 when a valid image was
// loaded; 1 on a failed file, an invalid image or a cancel.
int load_from_file(int first_bank, RomImage& image);

// Copies the resident BIOS from memory_device (physical memory) into banks
// first_bank..3 and validates it. 0 when valid; 1 after saying why not.
int load_from_rom(int first_bank, RomImage& image, const char* memory_device);

// Reads the bytes of one part from the file the user named (a leading "~"
// taken as a home folder). 0 when all arrived; 1 after saying why not,
// with the name as typed.
int load_image_file(int first_bank, RomImage& image, ImagePart part, const char* name);

// 0 when the image is an AT BIOS with a correct sum; 1 after saying why not.
int validate_image(int first_bank, const RomImage& image);
