// Turning the bytes a terminal sends for its keys into DOS key codes: plain
// bytes one by one, Esc with a key or a key sequence sent together as that
// key with Alt, cursor, function and keypad sequences (xterm, rxvt, the
// Linux console, PuTTY, tmux) as 00h followed by the key's scan code, with
// modifiers as the PC keyboard gives them. A pure function over a byte
// buffer: the terminal backend does the reading and the waiting.
#pragma once

#include <cstddef>

// What key_decode made of the bytes.
constexpr int DECODE_DONE = 0;
constexpr int DECODE_NEED_MORE = 1;

// Longest escape sequence taken apart; a longer one is dropped as unknown,
// so key_decode never asks for more once it holds this many bytes.
constexpr size_t KEY_SEQUENCE_MAX = 32;

struct KeyDecode {
    size_t consumed;        // bytes taken from the front of the input
    int count;              // key codes produced: 0 (unknown sequence), 1 or 2
    unsigned char keys[2];  // the codes, in the order they are to be read
};

// Decodes the key at the front of bytes[0..length). together is how many
// bytes at the front came in the same read as the first one (at least 1
// when length is not 0): Esc with the next byte in the same read is Alt with
// that key, in separate reads two keys; Esc before a key sequence begun in
// the same read is that key with Alt (Esc Esc alone stays two Escs); and
// CR LF together is one Enter.
// more_may_follow tells whether further bytes can still arrive; pass false
// once the short wait for them has run out or input has ended, and the
// decoder then settles on what it has. Returns DECODE_NEED_MORE, with
// result zeroed, when length is 0 or the bytes are the unfinished start of a
// sequence and more may follow; otherwise DECODE_DONE with
// 1 <= result->consumed <= length. Never looks at bytes past length.
int key_decode(const unsigned char* bytes, size_t length, size_t together, bool more_may_follow,
               KeyDecode* result);
