// Turning the bytes a terminal sends for its keys into DOS key codes: plain
// bytes one by one, cursor and function key sequences (xterm, tmux, Linux
// console) as 00h followed by the key's scan code. Pure functions over a
// byte buffer, apart from the reading that feeds them.
#pragma once

#include <cstddef>

constexpr int KEY_DECODE_DONE = 0;
constexpr int KEY_DECODE_NEED_MORE = 1;

// Longest escape sequence taken apart; a longer one is dropped as unknown,
// so key_decode never asks for more once it holds this many bytes.
constexpr size_t KEY_SEQUENCE_MAX = 32;

// Scan codes of the extended keys, as DOS delivers them after 00h.
constexpr unsigned char SCAN_F1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr unsigned char SCAN_HOME = 0x47;
constexpr unsigned char SCAN_UP = 0x48;
constexpr unsigned char SCAN_PGUP = 0x49;
constexpr unsigned char SCAN_LEFT = 0x4B;
constexpr unsigned char SCAN_RIGHT = 0x4D;
constexpr unsigned char SCAN_END = 0x4F;
constexpr unsigned char SCAN_DOWN = 0x50;
constexpr unsigned char SCAN_PGDN = 0x51;
constexpr unsigned char SCAN_INSERT = 0x52;
constexpr unsigned char SCAN_DELETE = 0x53;
constexpr unsigned char SCAN_F11 = 0x85;
constexpr unsigned char SCAN_F12 = 0x86;

struct KeyDecode {
    size_t consumed;        // bytes taken from the front of the input
    int count;              // key codes produced: 0 (unknown sequence), 1 or 2
    unsigned char keys[2];  // the codes, in the order they are to be read
};

// Decodes the key at the front of bytes[0..length). more_may_follow tells
// whether further bytes can still arrive; pass false once the short wait for
// them has run out or input has ended, and the decoder then settles on what
// it has. Returns KEY_DECODE_NEED_MORE, with result zeroed, when length is 0
// or the bytes are the unfinished start of a sequence and more may follow;
// otherwise KEY_DECODE_DONE with 1 <= result->consumed <= length. Never
// looks at bytes past length.
int key_decode(const unsigned char* bytes, size_t length, bool more_may_follow,
               KeyDecode* result);

// Finds the terminal's reply to a cursor position query, "ESC [ row ; column
// R", anywhere in bytes[0..length). Returns 0 with its offset and size and
// the row and column, or 1 when there is no complete reply.
int find_cursor_report(const unsigned char* bytes, size_t length, size_t* offset,
                       size_t* size, int* row, int* column);
