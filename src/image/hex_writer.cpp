// How the records are made: sixteen records (256 bytes) at a time, as
// 16-byte vectors (byte_vector.h). A record's 32 data digits are two
// vector conversions of its bytes' halves; the sixteen checksums come out of
// one vector of row sums (row_sums), and their digits out of one more
// conversion. The records of a group share the high address byte, so each
// line starts as one stored vector of ":10", those digits and the type.
// Why: the records are most of the work of a session that saves HEX, and
// made this way they take under one instruction per output character
// (bench/session.sh counts them against objcopy); the vector types compile
// to SSE2 or NEON with no intrinsics and no choice made at run time.
#include "image/hex_writer.h"

#include <cstring>

#include "image/byte_vector.h"

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Sixteen half-bytes as upper-case hex digits: '0' + n, and 7 more from
// ten on, where 'A' follows '9' in ASCII at that distance.
ByteVector hex_digits(ByteVector nibbles) {
    ByteVector over_nine = (ByteVector)((SignedByteVector)nibbles > 9);
    return nibbles + '0' + (over_nine & 7);
}

// The 32 digits of sixteen bytes, high half-byte first. Always inlined: the
// C library's checked copies make it look too big to inline, and a call for
// each of a group's seventeen conversions costs a sixth of the records' time.
[[gnu::always_inline]] inline void put_hex_digits(char* p, ByteVector bytes) {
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
    for (size_t r = 0; r < HEX_RECORD_BYTES; ++r)
        rows[r] = load_bytes(bytes + r * HEX_RECORD_BYTES);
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
    const auto high_digit = static_cast<uint8_t>(HEX_DIGITS[high >> 4]);
    const auto low_digit = static_cast<uint8_t>(HEX_DIGITS[high & 0xF]);
    const ByteVector head = {':', '1', '0', high_digit, low_digit, 0, '0', '0', '0'};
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

}  // namespace

char* hex_put_records(char* text, unsigned address, const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; i += HEX_GROUP_BYTES)
        text = put_hex_group(text, address + static_cast<unsigned>(i), bytes + i);
    return text;
}
