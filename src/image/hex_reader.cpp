#include "image/hex_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t BYTE_ORDER_MARK[3] = {0xEF, 0xBB, 0xBF};
constexpr uint8_t CTRL_Z = 0x1A;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }
bool is_line_end(uint8_t c) { return c == '\r' || c == '\n'; }

// Decodes a line without its line end into bytes (length, address high and
// low, type, data, checksum). Returns the byte count, or 0 when the line is
// not ':' followed by hex digits whose count matches its length byte.
size_t decode_record(const char* text, size_t length, uint8_t* bytes) {
    if (length < 11 || length > HEX_MAX_LINE || text[0] != ':' || (length - 1) % 2 != 0) return 0;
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

// Places the data bytes of one type 00 record. Only the highest block seen
// so far is kept: a byte above it starts that block afresh, a byte below it
// is skipped, as raw reading skips the bytes past the part. A byte given
// twice is remembered, not refused at once, since its block may yet be
// dropped for a higher one.
void place_data(HexParser* p, unsigned offset16, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Within a segment the offset wraps at 64 KB; a linear address does not.
        uint64_t address =
            p->linear ? p->base + offset16 + i : p->base + ((offset16 + i) & 0xFFFFu);
        uint64_t block = address / p->part_length;
        if (!p->have_block || block > p->block) {
            p->have_block = true;
            p->block = block;
            p->filled_count = 0;
            p->repeat_line = 0;
            std::memset(p->filled, 0, (p->part_length + 7) / 8);
        } else if (block < p->block) {
            continue;
        }
        size_t offset = static_cast<size_t>(address % p->part_length);
        if (already_filled(p, offset)) {
            if (p->repeat_line == 0) p->repeat_line = p->line;
            continue;
        }
        p->filled[offset / 8] = static_cast<uint8_t>(p->filled[offset / 8] | (1u << (offset % 8)));
        p->part[offset] = data[i];
        ++p->filled_count;
    }
}

// The record in text; false when it is no well-formed record with a correct
// checksum, or, after the end record, anything but another end record.
bool take_record(HexParser* p) {
    uint8_t bytes[HEX_MAX_LINE / 2] = {};
    size_t count = decode_record(p->text, p->text_length, bytes);
    if (count == 0) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != 0) return false;
    if (p->ended) return bytes[3] == 0x01;
    p->record_seen = true;
    size_t data_length = bytes[0];
    unsigned offset16 = static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
    const uint8_t* data = bytes + 4;
    switch (bytes[3]) {
        case 0x00: place_data(p, offset16, data, data_length); return true;
        case 0x01: p->ended = true; return true;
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
        default: return false;
    }
}

// The line being read has ended. A line with no text is blank: allowed
// before the first record and after the end record only.
bool end_line(HexParser* p) {
    bool good = p->text_length > 0 ? take_record(p) : p->ended || !p->record_seen;
    if (!good) return false;
    p->text_length = 0;
    p->in_line = false;
    p->closed = false;
    ++p->line;
    return true;
}

// One byte of the file.
bool take_byte(HexParser* p, uint8_t c) {
    if (p->mark_matched < 3) {
        // A UTF-8 byte-order mark at the start of the file is no text.
        if (c == BYTE_ORDER_MARK[p->mark_matched]) {
            ++p->mark_matched;
            return true;
        }
        if (p->mark_matched > 0) return false;
        p->mark_matched = 3;
    }
    // CR, LF, CR LF and CR CR LF each end one line; a CR CR not followed by
    // LF ends a line and then an empty one.
    if (p->carriage_returns > 0) {
        if (c == '\n') {
            p->carriage_returns = 0;
            return true;
        }
        if (p->carriage_returns == 2 && !end_line(p)) return false;
        if (c == '\r') {
            p->carriage_returns = 2;
            return true;
        }
        p->carriage_returns = 0;
    }
    if (is_line_end(c)) {
        if (!end_line(p)) return false;
        p->carriage_returns = c == '\r' ? 1 : 0;
        return true;
    }
    p->in_line = true;
    bool blank = is_blank(c);
    if (blank || c == CTRL_Z || c == 0) {
        // What follows a record on its line, or makes up a blank line,
        // leaves the line without text: end_line allows that only after
        // the end record (and before the first record, for blanks).
        if (p->text_length > 0) {
            if (!take_record(p)) return false;
            p->text_length = 0;
            p->closed = true;
            return true;
        }
        if (p->ended) return true;
        p->closed = true;
        return blank;
    }
    if (p->closed || p->text_length == sizeof p->text) return false;
    p->text[p->text_length++] = static_cast<char>(c);
    return true;
}

}  // namespace

bool hex_file_detected(const uint8_t* data, size_t length) {
    size_t start = length >= 3 && std::memcmp(data, BYTE_ORDER_MARK, 3) == 0 ? 3 : 0;
    // Blank lines before the first record.
    for (size_t at = start; at < length; ++at) {
        if (is_line_end(data[at])) {
            start = at + 1;
        } else if (!is_blank(data[at])) {
            break;
        }
    }
    size_t end = start;
    while (end < length && end - start <= HEX_MAX_LINE && !is_line_end(data[end])) ++end;
    if (end >= length || !is_line_end(data[end])) return false;
    uint8_t bytes[HEX_MAX_LINE / 2] = {};
    return decode_record(reinterpret_cast<const char*>(data + start), end - start, bytes) != 0;
}

void hex_begin(HexParser* parser, uint8_t* part, size_t part_length) {
    std::memset(parser, 0, sizeof *parser);
    parser->part = part;
    parser->part_length = part_length;
    parser->line = 1;
}

HexStatus hex_feed(HexParser* p, const uint8_t* data, size_t length) {
    size_t i = 0;
    while (i < length) {
        // The text of a record in one go: every byte take_byte treats
        // otherwise (line ends, blanks, Ctrl-Z, NUL) is below '!'.
        if (p->mark_matched == 3 && p->carriage_returns == 0 && !p->closed) {
            size_t start = i;
            size_t stop = i + std::min(length - i, sizeof p->text - p->text_length);
            while (i < stop && data[i] > ' ') ++i;
            if (i > start) {
                std::memcpy(p->text + p->text_length, data + start, i - start);
                p->text_length += i - start;
                p->in_line = true;
                if (i == length) break;
            }
        }
        if (!take_byte(p, data[i])) return HEX_BAD_RECORD;
        ++i;
    }
    return HEX_DONE;
}

HexStatus hex_finish(HexParser* p) {
    // A last line ended by a lone CR, or by none, counts as ended; CR CR
    // ended it and an empty line.
    if ((p->in_line || p->carriage_returns == 2) && !end_line(p)) return HEX_BAD_RECORD;
    p->carriage_returns = 0;
    if (p->repeat_line != 0) {
        p->line = p->repeat_line;
        return HEX_BAD_RECORD;
    }
    return p->filled_count == p->part_length ? HEX_DONE : HEX_TOO_SHORT;
}
