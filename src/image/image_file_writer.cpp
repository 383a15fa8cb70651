#include "image/image_file_writer.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "image/home_name.h"
#include "image/safe_file.h"

namespace {

constexpr int HEX_RECORD_BYTES = 16;
// ":10" AAAA "00" 32 data digits, checksum, CR LF.
constexpr size_t HEX_LINE_LENGTH = 1 + 2 + 4 + 2 + 2 * HEX_RECORD_BYTES + 2 + 2;
constexpr size_t HEX_BLOCK_LENGTH = FILE_BLOCK_SIZE / HEX_RECORD_BYTES * HEX_LINE_LENGTH;

// The programmers these files are made for want the type-03 record with no
// data before the end record. Lines end in CR LF on every system.
constexpr char HEX_CLOSING[] = ":00000003FD\r\n:00000001FF\r\n";

// Output is gathered here and written in large pieces.
struct OutputBuffer {
    SafeFile* file;
    size_t used;
    char data[16 * HEX_BLOCK_LENGTH];
};

int flush(OutputBuffer& out) {
    int result = out.used == 0 ? 0 : safe_file_write(out.file, out.data, out.used);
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

// Two upper-case digits for every byte value: a byte becomes one table
// lookup and one 2-byte copy instead of two shifts, masks and lookups.
struct HexPairs {
    char digits[256][2];
};

constexpr HexPairs make_hex_pairs() {
    const char* digits = "0123456789ABCDEF";
    HexPairs pairs{};
    for (int value = 0; value < 256; ++value) {
        pairs.digits[value][0] = digits[value >> 4];
        pairs.digits[value][1] = digits[value & 0xF];
    }
    return pairs;
}

constexpr HexPairs HEX_PAIRS = make_hex_pairs();

char* put_hex_byte(char* p, unsigned value) {
    std::memcpy(p, HEX_PAIRS.digits[value & 0xFF], 2);
    return p + 2;
}

// One data record for 16 bytes at the low 16 bits of address.
char* put_hex_record(char* p, unsigned address, const uint8_t* bytes) {
    // The record checksum is an 8-bit sum, so an 8-bit accumulator wraps
    // exactly as it should.
    uint8_t sum = static_cast<uint8_t>(HEX_RECORD_BYTES + (address >> 8) + address);
    for (int i = 0; i < HEX_RECORD_BYTES; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    *p++ = ':';
    p = put_hex_byte(p, HEX_RECORD_BYTES);
    p = put_hex_byte(p, address >> 8);
    p = put_hex_byte(p, address);
    p = put_hex_byte(p, 0x00);
    // Unrolled, each data byte is a load, a look-up and a store with no loop
    // counting in between; this loop is where a HEX file's time goes.
#pragma GCC unroll 16
    for (int i = 0; i < HEX_RECORD_BYTES; ++i) p = put_hex_byte(p, bytes[i]);
    p = put_hex_byte(p, 0x100u - sum);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

int write_block(OutputBuffer& out, OutputFormat format, const uint8_t* block, unsigned* address) {
    if (format == FORMAT_BINARY) {
        char* p = reserve(out, FILE_BLOCK_SIZE);
        if (p == nullptr) return 1;
        std::memcpy(p, block, FILE_BLOCK_SIZE);
        return 0;
    }
    char* p = reserve(out, HEX_BLOCK_LENGTH);
    if (p == nullptr) return 1;
    for (int i = 0; i < FILE_BLOCK_SIZE; i += HEX_RECORD_BYTES) {
        p = put_hex_record(p, *address, block + i);
        *address += HEX_RECORD_BYTES;
    }
    return 0;
}

int write_contents(OutputBuffer& out, int first_bank, const RomImage& image, OutputFormat format,
                   ImagePart part) {
    PartLayout layout = part_layout(part);
    unsigned address = 0;
    uint8_t gathered[FILE_BLOCK_SIZE];
    for (int b = first_bank; b < BANK_COUNT; ++b) {
        const uint8_t* bank = image.bank[b];
        int index = layout.start;
        for (int k = 0; k < layout.blocks_per_bank; ++k) {
            // A whole image's block lies in the bank as it is; a half's
            // bytes are gathered from every other place.
            const uint8_t* block = bank + index;
            if (layout.step != 1) {
                for (int i = 0; i < FILE_BLOCK_SIZE; ++i, index += layout.step)
                    gathered[i] = bank[index];
                block = gathered;
            } else {
                index += FILE_BLOCK_SIZE;
            }
            if (write_block(out, format, block, &address) != 0) return 1;
        }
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
    size_t blocks = static_cast<size_t>((BANK_COUNT - first_bank) * part_layout(part).blocks_per_bank);
    if (format == FORMAT_BINARY) return blocks * FILE_BLOCK_SIZE;
    return blocks * HEX_BLOCK_LENGTH + sizeof HEX_CLOSING - 1;
}

}  // namespace

int write_image_file(int first_bank, const RomImage& image, OutputFormat format, ImagePart part,
                     const char* name) {
    SafeFile file;
    char path[PATH_MAX];
    if (expand_home(name, path, sizeof path) != 0 || safe_file_open(&file, path) != 0) {
        console_printf("\n\a? '%s' Open Error\n", name);
        return 1;
    }
    OutputBuffer out;
    out.file = &file;
    out.used = 0;
    if (safe_file_reserve(&file, file_length(first_bank, format, part)) != 0 ||
        write_contents(out, first_bank, image, format, part) != 0) {
        safe_file_abort(&file);
        console_printf("\n\a? '%s' Write Error\n", name);
        return 1;
    }
    if (safe_file_commit(&file) != 0) {
        console_printf("\n\a? '%s' Write Error\n", name);
        return 1;
    }
    return 0;
}
