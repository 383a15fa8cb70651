// Writing one output file from the image: the whole image or its even or
// odd half, as raw binary or as Intel HEX data records.
#pragma once

#include "image/rom_image.h"

enum OutputFormat { FORMAT_BINARY = 0, FORMAT_HEX = 1 };

// 0 when the file was written completely. 1 after printing "Open Error"
// (nothing written) or "Write Error" (any earlier file of that name kept,
// unless an I/O error struck in the middle of an in-place write).
int write_image_file(int first_bank, const RomImage& image, OutputFormat format, ImagePart part,
                     const char* name);

// Prints that the file name cannot be opened for writing.
void report_open_error(const char* name);
