// Reading Intel HEX text back into the bytes of one image part: telling a
// HEX file from a raw one by its first record line, and a streaming parser
// that keeps the aligned block of the part's length holding the file's
// highest data address.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest record line: ':', then length, address, type, 255 data bytes and
// the checksum as two digits each.
constexpr size_t HEX_MAX_LINE = 1 + 2 * (1 + 2 + 1 + 255 + 1);
// The largest part is a whole 64 KB image.
constexpr size_t HEX_MAX_PART = 0x10000;

// True when data (the start of a file, length bytes of it) holds, after an
// optional UTF-8 byte-order mark and blank lines (spaces and tabs only), a
// well-formed record line: ':', hex digits of either case whose count
// matches the record's length byte, then CR or LF. The checksum is not
// looked at here.
bool hex_file_detected(const uint8_t* data, size_t length);

enum HexStatus { HEX_DONE = 0, HEX_BAD_RECORD = 1, HEX_TOO_SHORT = 2 };

struct HexParser {
    uint8_t* part;  // part_length bytes, in file order
    size_t part_length;
    size_t filled_count;  // bytes of block given so far
    uint8_t filled[HEX_MAX_PART / 8];
    uint64_t base;  // from the last type 02 or 04 record
    bool linear;    // base came from type 04: no 16-bit wrap
    bool have_block;
    uint64_t block;        // address / part_length of the highest data byte so far
    uint64_t repeat_line;  // first line giving a byte of block twice, or 0
    bool record_seen;      // blank lines are allowed only before the first record
    bool ended;            // type 01 seen
    uint64_t line;         // number of the line being read, from 1
    int mark_matched;      // bytes of the byte-order mark seen; 3 once past it
    int carriage_returns;  // CRs ending the last line, its LF maybe still to come
    bool in_line;          // a byte of the line being read was taken
    bool closed;           // only blanks (after the end, padding) may follow on this line
    size_t text_length;
    char text[HEX_MAX_LINE];
};

// part_length is at most HEX_MAX_PART; part receives the data bytes.
void hex_begin(HexParser* parser, uint8_t* part, size_t part_length);

// Takes the next bytes of the file. HEX_DONE so far, or HEX_BAD_RECORD with
// parser->line the line at fault.
HexStatus hex_feed(HexParser* parser, const uint8_t* data, size_t length);

// At the end of the file: HEX_DONE when every byte of the block was given
// once, HEX_BAD_RECORD for a faulty last line or a byte of the block given
// twice (parser->line the line at fault), HEX_TOO_SHORT when bytes are
// missing.
HexStatus hex_finish(HexParser* parser);
