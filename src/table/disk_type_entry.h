// One drive type of the BIOS fixed disk parameter table: its 16-byte record,
// the signed fields inside it, and where each type lies in the image.
#pragma once

#include <cstdint>

#include "image/rom_image.h"

constexpr int DISK_TYPE_FIRST = 1;
constexpr int DISK_TYPE_LAST = 63;
constexpr int DISK_TYPE_ENTRY_SIZE = 16;
// Image offset of type 1 (F000:E401); the table lies in bank 3 for both sizes.
constexpr int DISK_TABLE_OFFSET = 0xE401;

// The record as it sits in the ROM; bytes 3-4, 9-11 and 15 are carried
// through untouched.
struct DiskTypeEntry {
    uint8_t bytes[DISK_TYPE_ENTRY_SIZE];
};

// The seven fields the program shows and edits, in record order.
enum EntryField {
    FIELD_CYLINDERS = 0,
    FIELD_HEADS,
    FIELD_PRECOMP,
    FIELD_ECC,
    FIELD_CONTROL,
    FIELD_LANDING,
    FIELD_SECTORS,
};
constexpr int ENTRY_FIELD_COUNT = 7;

// Image offset of the record of type (1..63).
int disk_type_offset(int type);

DiskTypeEntry read_disk_type(const RomImage& image, int type);
void write_disk_type(RomImage& image, int type, const DiskTypeEntry& entry);

// A field as a signed value: 16-bit fields -32768..32767, 8-bit -128..127.
int16_t entry_field(const DiskTypeEntry& entry, EntryField field);
// Stores value little-endian; an 8-bit field keeps only its low 8 bits.
void set_entry_field(DiskTypeEntry& entry, EntryField field, int16_t value);
