// Filling the image from files (whole, or an even/odd pair; raw binary or
// Intel HEX) or from the running machine's BIOS.
#pragma once

#include <cstdint>

#include "image/file_wait.h"
#include "image/rom_image.h"

// What reading a part's file came to.
enum ReadStatus {
    READ_OK = 0,
    READ_NOT_FOUND = 1,   // no file to read: missing, not allowed, or a folder
    READ_ERROR = 2,       // a read failed, or the wait gave up
    READ_TOO_SHORT = 3,   // the file ended before the part was complete
    READ_BAD_RECORD = 4,  // an Intel HEX file with a record wrong at line
};
struct PartRead {
    ReadStatus status;
    uint64_t line;  // of the bad record, counted from 1; else 0
};

// Reads the bytes of one part from the file at path, waiting for a slow
// writer through wait. The image takes only a part that arrived whole from
// a HEX file, and only whole 1 KB blocks of a raw one.
PartRead read_part_file(int first_bank, RomImage& image, ImagePart part, const char* path,
                        FileWait wait);

// Copies the resident BIOS from memory_device (physical memory) into banks
// first_bank..3. 0, or the errno that stopped it.
int read_resident_rom(int first_bank, RomImage& image, const char* memory_device);
