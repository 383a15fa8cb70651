// Where the bytes of a file lie in the banks: a whole image's file holds
// banks first_bank..3 in order, an even or odd half every other byte of
// them. Gathering takes a stretch of a file out of the banks, scattering
// puts one back.
#pragma once

#include <cstdint>

#include "image/rom_image.h"

// Files are read and written in blocks of this size; a block starting at a
// multiple of it never spans two banks.
constexpr int FILE_BLOCK_SIZE = 1024;

// Length in bytes of the file of part: 64 or 32 KB whole, half that for a half.
int part_length(int first_bank, ImagePart part);

// The length bytes of the part's file from position on. A whole image's
// stretch within one bank is returned where it lies; anything else is
// copied into scratch (length bytes), which is returned.
const uint8_t* gather_part(const RomImage& image, int first_bank, ImagePart part, int position,
                           int length, uint8_t* scratch);

// Stores length bytes as the part's file from position on; the bytes of
// the other half stay as they are.
void scatter_part(RomImage& image, int first_bank, ImagePart part, int position,
                  const uint8_t* bytes, int length);
