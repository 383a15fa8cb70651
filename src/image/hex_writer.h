// Turning bytes into Intel HEX record text in memory: sixteen-byte data
// records at sixteen-bit addresses, and the closing records. Knows nothing
// of files; image_file_writer writes the text out.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int HEX_RECORD_BYTES = 16;
// ":10" AAAA "00" 32 data digits, checksum, CR LF.
constexpr size_t HEX_LINE_LENGTH = 1 + 2 + 4 + 2 + 2 * HEX_RECORD_BYTES + 2 + 2;
// Records are made sixteen at a time: address and length go by this step.
constexpr size_t HEX_GROUP_BYTES = size_t{HEX_RECORD_BYTES} * HEX_RECORD_BYTES;

// The programmers these files are made for want the type-03 record with no
// data before the end record. Lines end in CR LF on every system.
constexpr char HEX_CLOSING[] = ":00000003FD\r\n:00000001FF\r\n";
constexpr size_t HEX_CLOSING_LENGTH = sizeof HEX_CLOSING - 1;

// Characters of the data records of length bytes.
constexpr size_t hex_records_length(size_t length) {
    return length / HEX_RECORD_BYTES * HEX_LINE_LENGTH;
}

// Writes the data records of length bytes (a multiple of HEX_GROUP_BYTES)
// into text, which has room for hex_records_length(length) characters; the
// first record's address is address (a multiple of HEX_GROUP_BYTES; only
// its low sixteen bits are written). Returns the end of the text.
char* hex_put_records(char* text, unsigned address, const uint8_t* bytes, size_t length);
