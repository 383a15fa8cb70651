#include "image/hex_reader.h"

#include <cstring>

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes a line without its line end into bytes (length, address high and
// low, type, data, checksum). Returns the byte count, or 0 when the line is
// not ':' followed by hex digits whose count matches its length byte.
size_t decode_record(const char* text, size_t length, uint8_t* bytes) {
    if (length < 11 || length > HEX_MAX_LINE || text[0] != ':' || (length - 1) % 2 != 0)
        return 0;
    size_t count = (length - 1) / 2;
    for (size_t i = 0; i < count; ++i) {
        int high = digit_value(text[1 + 2 * i]);
        int low = digit_value(text[2 + 2 * i]);
        if (high < 0 || low < 0) return 0;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    if (count != 5u + bytes[0]) return 0;
    return count;
}

bool already_filled(const HexParser* p, size_t offset) {
    return (p->filled[offset / 8] >> (offset % 8)) & 1u;
}

// Places the data bytes of one type 00 record; false when one lies outside
// the block or was given before.
bool place_data(HexParser* p, unsigned offset16, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Within a segment the offset wraps at 64 KB; a linear address does not.
        uint64_t address = p->linear ? p->base + offset16 + i
                                     : p->base + ((offset16 + i) & 0xFFFFu);
        uint64_t block = address / p->part_length;
        if (!p->have_block) {
            p->have_block = true;
            p->block = block;
        }
        if (block != p->block) return false;
        size_t offset = static_cast<size_t>(address % p->part_length);
        if (already_filled(p, offset)) return false;
        p->filled[offset / 8] = static_cast<uint8_t>(p->filled[offset / 8] | (1u << (offset % 8)));
        p->part[offset] = data[i];
        ++p->filled_count;
    }
    return true;
}

// One complete line, without its line end.
bool take_line(HexParser* p) {
    if (p->ended) return false;  // nothing may follow the end record
    uint8_t bytes[HEX_MAX_LINE / 2] = {};
    size_t count = decode_record(p->text, p->text_length, bytes);
    if (count == 0) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != 0) return false;
    size_t data_length = bytes[0];
    unsigned offset16 = static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
    const uint8_t* data = bytes + 4;
    switch (bytes[3]) {
    case 0x00:
        return place_data(p, offset16, data, data_length);
    case 0x01:
        p->ended = true;
        return true;
    case 0x02:
    case 0x04: {
        if (data_length != 2) return false;
        uint64_t value = static_cast<uint64_t>(data[0]) << 8 | data[1];
        p->linear = bytes[3] == 0x04;
        p->base = p->linear ? value << 16 : value << 4;
        return true;
    }
    case 0x03:
    case 0x05:
        // Start addresses mean nothing to a ROM image.
        return true;
    default:
        return false;
    }
}

}  // namespace

bool hex_file_detected(const uint8_t* data, size_t length) {
    size_t end = 0;
    while (end < length && end <= HEX_MAX_LINE + 1 && data[end] != '\n') ++end;
    if (end >= length || data[end] != '\n') return false;
    size_t text_length = end;
    if (text_length > 0 && data[text_length - 1] == '\r') --text_length;
    if (text_length > HEX_MAX_LINE) return false;
    uint8_t bytes[HEX_MAX_LINE / 2] = {};
    return decode_record(reinterpret_cast<const char*>(data), text_length, bytes) != 0;
}

void hex_begin(HexParser* parser, uint8_t* part, size_t part_length) {
    std::memset(parser, 0, sizeof *parser);
    parser->part = part;
    parser->part_length = part_length;
    parser->line = 1;
}

HexStatus hex_feed(HexParser* p, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            if (p->text_length > 0 && p->text[p->text_length - 1] == '\r') --p->text_length;
            if (!take_line(p)) return HEX_BAD_RECORD;
            p->text_length = 0;
            ++p->line;
            continue;
        }
        // One more than a record's length leaves room for the CR of CR LF.
        if (p->text_length > HEX_MAX_LINE) return HEX_BAD_RECORD;
        p->text[p->text_length++] = c;
    }
    return HEX_DONE;
}

HexStatus hex_finish(HexParser* p) {
    if (p->text_length > 0 && !take_line(p)) return HEX_BAD_RECORD;
    p->text_length = 0;
    return p->filled_count == p->part_length ? HEX_DONE : HEX_TOO_SHORT;
}
