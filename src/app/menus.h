// The program's control flow: banner, then the size, source and edit menus.
#pragma once

#include "image/rom_image.h"

void print_banner();

// Runs the menus on an allocated image until the program ends through the
// console (Esc at the size menu, Ctrl-C, end of input). The resident ROM is
// read from memory_device.
void run_menus(RomImage& image, const char* memory_device);
