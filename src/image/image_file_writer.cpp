#include "image/image_file_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/bank_walk.h"
#include "image/byte_vector.h"
#include "image/safe_file.h"

namespace {

constexpr int HEX_RECORD_BYTES = 16;
// ":10" AAAA "00" 32 data digits, checksum, CR LF.
constexpr size_t HEX_LINE_LENGTH = 1 + 2 + 4 + 2 + 2 * HEX_RECORD_BYTES + 2 + 2;
constexpr int HEX_GROUP_BYTES = HEX_RECORD_BYTES * HEX_RECORD_BYTES;
constexpr size_t HEX_BLOCK_LENGTH = FILE_BLOCK_SIZE / HEX_RECORD_BYTES * HEX_LINE_LENGTH;

// The programmers these files are made for want the type-03 record with no
// data before the end record. Lines end in CR LF on every system.
constexpr char HEX_CLOSING[] = ":00000003FD\r\n:00000001FF\r\n";

// Output is gathered here and written in large pieces.
struct OutputBuffer {
    SafeFile* file;
    const OutputWaits* waits;
    size_t used;
    char data[16 * HEX_BLOCK_LENGTH];
};

int flush(OutputBuffer& out) {
    int result = out.used == 0 ? 0 : safe_file_write(out.file, out.data, out.used, *out.waits);
    out.used = 0;
    return result;
}

// Room for length more bytes, flushing first when needed; nullptr on a
// write error.
char* reserve(OutputBuffer& out, size_t length) {
    if (out.used + length > sizeof out.data && flush(out) != 0) return nullptr;
    char* place = out.data + out.used;
    out.used += length;
    return place;
}

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Sixteen half-bytes as upper-case hex digits: '0' + n, and 7 more from
// ten on, where 'A' follows '9' in ASCII at that distance.
ByteVector hex_digits(ByteVector nibbles) {
    ByteVector over_nine = (ByteVector)((SignedByteVector)nibbles > 9);
    return nibbles + '0' + (over_nine & 7);
}

// The 32 digits of sixteen bytes, high half-byte first.
void put_hex_digits(char* p, ByteVector bytes) {
    ByteVector high = bytes >> 4;
    ByteVector low = bytes & 0xF;
    store_bytes(p, hex_digits(interleave_low(high, low)));
    store_bytes(p + BYTE_VECTOR_SIZE, hex_digits(interleave_high(high, low)));
}

// Lane r holds the 8-bit sum of the sixteen bytes of rows[r]. Interleaving
// two vectors and adding the halves leaves eight partial sums of each;
// four such rounds leave one sum of each row, in the lane whose index is
// the row's taken in reverse bit order, so the rows go in in that order.
ByteVector row_sums(const ByteVector rows[HEX_RECORD_BYTES]) {
    constexpr size_t REVERSED[HEX_RECORD_BYTES] = {0, 8, 4, 12, 2, 10, 6, 14,
                                                1, 9, 5, 13, 3, 11, 7, 15};
    ByteVector sums[HEX_RECORD_BYTES];
#pragma GCC unroll 16
    for (size_t k = 0; k < HEX_RECORD_BYTES / 2; ++k) {
        ByteVector a = rows[REVERSED[2 * k]];
        ByteVector b = rows[REVERSED[2 * k + 1]];
        sums[k] = interleave_low(a, b) + interleave_high(a, b);
    }
#pragma GCC unroll 4
    for (size_t n = HEX_RECORD_BYTES / 4; n >= 1; n /= 2) {
#pragma GCC unroll 4
        for (size_t k = 0; k < n; ++k)
            sums[k] = interleave_low(sums[2 * k], sums[2 * k + 1]) +
                      interleave_high(sums[2 * k], sums[2 * k + 1]);
    }
    return sums[0];
}

// Sixteen data records, 256 bytes from bytes on, at address (a multiple of
// 256, so the records share the high address byte and the low one is 16
// times the record's number). Every record's checksum comes out of one
// vector of row sums, and their digits out of one conversion.
char* put_hex_group(char* p, unsigned address, const uint8_t* bytes) {
    ByteVector rows[HEX_RECORD_BYTES];
#pragma GCC unroll 16
    for (size_t r = 0; r < HEX_RECORD_BYTES; ++r) rows[r] = load_bytes(bytes + r * HEX_RECORD_BYTES);
    unsigned high = (address >> 8) & 0xFF;
    const ByteVector low_addresses = {0,   16,  32,  48,  64,  80,  96,  112,
                                      128, 144, 160, 176, 192, 208, 224, 240};
    // A record's checksum makes the sum of its count, address and data bytes
    // zero.
    ByteVector checks =
        -(row_sums(rows) + low_addresses + static_cast<uint8_t>(HEX_RECORD_BYTES + high));
    char check_digits[2 * HEX_RECORD_BYTES];
    put_hex_digits(check_digits, checks);
    // ":10", the address but its last two digits, then "0" and type "00";
    // the data digits that follow overwrite the rest.
    const ByteVector head = {':', '1', '0', static_cast<uint8_t>(HEX_DIGITS[high >> 4]),
                             static_cast<uint8_t>(HEX_DIGITS[high & 0xF]), 0, '0', '0', '0'};
#pragma GCC unroll 16
    for (size_t r = 0; r < HEX_RECORD_BYTES; ++r) {
        store_bytes(p, head);
        p[5] = HEX_DIGITS[r];
        put_hex_digits(p + 9, rows[r]);
        std::memcpy(p + 41, check_digits + 2 * r, 2);
        p[43] = '\r';
        p[44] = '\n';
        p += HEX_LINE_LENGTH;
    }
    return p;
}

int write_block(OutputBuffer& out, OutputFormat format, const uint8_t* block, unsigned address) {
    if (format == FORMAT_BINARY) {
        char* p = reserve(out, FILE_BLOCK_SIZE);
        if (p == nullptr) return 1;
        std::memcpy(p, block, FILE_BLOCK_SIZE);
        return 0;
    }
    char* p = reserve(out, HEX_BLOCK_LENGTH);
    if (p == nullptr) return 1;
    for (int i = 0; i < FILE_BLOCK_SIZE; i += HEX_GROUP_BYTES)
        p = put_hex_group(p, address + i, block + i);
    return 0;
}

int write_contents(OutputBuffer& out, int first_bank, const RomImage& image, OutputFormat format,
                   ImagePart part) {
    uint8_t scratch[FILE_BLOCK_SIZE];
    int length = part_length(first_bank, part);
    for (int position = 0; position < length; position += FILE_BLOCK_SIZE) {
        const uint8_t* block = gather_part(image, first_bank, part, position, FILE_BLOCK_SIZE, scratch);
        if (write_block(out, format, block, static_cast<unsigned>(position)) != 0) return 1;
    }
    if (format == FORMAT_HEX) {
        char* p = reserve(out, sizeof HEX_CLOSING - 1);
        if (p == nullptr) return 1;
        std::memcpy(p, HEX_CLOSING, sizeof HEX_CLOSING - 1);
    }
    return flush(out);
}

// Bytes the file will hold, known before the first is written.
size_t file_length(int first_bank, OutputFormat format, ImagePart part) {
    size_t blocks = static_cast<size_t>(part_length(first_bank, part) / FILE_BLOCK_SIZE);
    if (format == FORMAT_BINARY) return blocks * FILE_BLOCK_SIZE;
    return blocks * HEX_BLOCK_LENGTH + sizeof HEX_CLOSING - 1;
}

}  // namespace

WriteStatus write_part_file(int first_bank, const RomImage& image, OutputFormat format,
                            ImagePart part, const char* path, const OutputWaits& waits) {
    SafeFile file;
    if (safe_file_open(&file, path) != 0) return WRITE_OPEN_ERROR;
    OutputBuffer out;
    out.file = &file;
    out.waits = &waits;
    out.used = 0;
    bool written = safe_file_reserve(&file, file_length(first_bank, format, part)) == 0 &&
                   write_contents(out, first_bank, image, format, part) == 0;
    if (!written) safe_file_abort(&file);
    if (!written || safe_file_commit(&file) != 0) return WRITE_ERROR;
    return WRITE_OK;
}
