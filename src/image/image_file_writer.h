// Writing one output file from the image: the whole image or its even or
// odd half, as raw binary or as Intel HEX data records.
#pragma once

#include "image/file_wait.h"
#include "image/rom_image.h"

enum OutputFormat { FORMAT_BINARY = 0, FORMAT_HEX = 1 };

// What writing a file came to. WRITE_OPEN_ERROR: the file cannot be
// opened, created or written by the user, and nothing was written.
// WRITE_ERROR: writing failed, and any earlier file of that name is kept,
// unless an I/O error struck in the middle of an in-place write.
enum WriteStatus { WRITE_OK = 0, WRITE_OPEN_ERROR = 1, WRITE_ERROR = 2 };

// Writes the part of the image to the file at path in format, waiting for a
// FIFO's reader to come and for a slow reader through waits.
WriteStatus write_part_file(int first_bank, const RomImage& image, OutputFormat format,
                            ImagePart part, const char* path, const OutputWaits& waits);
