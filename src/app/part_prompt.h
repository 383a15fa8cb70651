// The questions loading and saving share: one file or an even/odd pair, and
// the name of each file.
#pragma once

#include "image/rom_image.h"

// The parts a load or save goes through, in the order they are asked.
struct PartList {
    ImagePart parts[2];
    int count;
};

// Asks "Splitted (Even/Odd) BIOS File": the whole image, or even then odd.
PartList ask_parts();

// Asks the file name of part into name (LINE_BUFFER_SIZE bytes). 0 with a
// name; 1 on a cancel, or on a name longer than any path, which is passed to
// refuse: what was kept of it names some other file.
int ask_part_name(int first_bank, ImagePart part, void (*refuse)(const char* name), char* name);
