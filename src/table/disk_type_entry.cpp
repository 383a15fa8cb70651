/*
 * Turns a type number into an image offset, copies its record out of or into the image byte by
 * byte, and reaches single fields of the copy through one table of places. Changing a field does
 * not touch the image until the record is written back.
 */
#include "table/disk_type_entry.h"

namespace {

struct FieldPlace {
    int offset;
    int width;  // in bytes
};

// Indexed by EntryField, so the rows must keep the order of that enum.
constexpr FieldPlace FIELD_PLACES[ENTRY_FIELD_COUNT] = {
    {0, 2}, {2, 1}, {5, 2}, {7, 1}, {8, 1}, {12, 2}, {14, 1},
};

}  // namespace

// Type 63 gives E401h + 62 * 16 = E7E1h.
int disk_type_offset(int type) { return DISK_TABLE_OFFSET + (type - 1) * DISK_TYPE_ENTRY_SIZE; }

DiskTypeEntry read_disk_type(const RomImage& image, int type) {
    DiskTypeEntry entry{};
    int base = disk_type_offset(type);
    for (int i = 0; i < DISK_TYPE_ENTRY_SIZE; ++i) entry.bytes[i] = image_byte(image, base + i);
    return entry;
}

void write_disk_type(RomImage& image, int type, const DiskTypeEntry& entry) {
    int base = disk_type_offset(type);
    for (int i = 0; i < DISK_TYPE_ENTRY_SIZE; ++i) image_byte(image, base + i) = entry.bytes[i];
}

int16_t entry_field(const DiskTypeEntry& entry, EntryField field) {
    const FieldPlace& p = FIELD_PLACES[field];
    // The cast extends the sign: C8h reads as -56.
    if (p.width == 1) return static_cast<int8_t>(entry.bytes[p.offset]);
    unsigned raw = entry.bytes[p.offset] | (unsigned{entry.bytes[p.offset + 1]} << 8);
    return static_cast<int16_t>(raw);
}

void set_entry_field(DiskTypeEntry& entry, EntryField field, int16_t value) {
    const FieldPlace& p = FIELD_PLACES[field];
    // Unsigned, so the shift below is well defined: -2 becomes FFFEh, stored as FEh, FFh.
    auto raw = static_cast<uint16_t>(value);
    entry.bytes[p.offset] = static_cast<uint8_t>(raw & 0xFFu);
    if (p.width == 2) entry.bytes[p.offset + 1] = static_cast<uint8_t>(raw >> 8);
}
