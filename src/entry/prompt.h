// The three ways the program reads the keyboard: a one-key menu choice,
// a signed decimal field with a default, and a file name.
#pragma once

#include <cstdint>

#include "entry/break_out.h"
#include "entry/line_editing.h"

// Longest number read_number keeps.
constexpr int NUMBER_MAX_CHARS = 127;
// read_line's result for a name that lost characters past LINE_MAX_CHARS.
constexpr int LINE_TOO_LONG = -1;

// Writes prompt, waits for a key listed in allowed (after upper-casing a-z)
// and returns it in upper case. Other keys write the prompt again.
int prompt_key(const char* prompt, const char* allowed);

// A signed decimal number reduced to 16 bits, or default_value when no
// digit was typed. Any key other than a digit (or a leading minus) ends it.
int16_t read_number(int16_t default_value);

// A file name into buffer (LINE_BUFFER_SIZE bytes). Returns its length in
// bytes; 0 means Esc or an empty name, which callers take as a cancel. A name
// typed past LINE_MAX_CHARS is never shortened into another one: the extra
// keys ring the bell and Enter gives LINE_TOO_LONG, buffer holding what was
// kept, unless the name was emptied meanwhile. Printable ASCII and whole UTF-8 characters are
// taken; Backspace takes back one character. On a terminal Tab completes the name from its folder,
// and a second Tab lists the matches and writes the prompt again.
int read_line(char* buffer);
