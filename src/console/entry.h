// The three ways the program reads the keyboard: a one-key menu choice,
// a signed decimal field with a default, and a file name.
#pragma once

#include <cstdint>

constexpr int KEY_CTRL_C = 0x03;
constexpr int KEY_BACKSPACE = 0x08;
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_ESC = 0x1B;

// Longest text read_number and read_line keep; their buffers are one more.
constexpr int ENTRY_MAX_CHARS = 127;
constexpr int LINE_BUFFER_SIZE = ENTRY_MAX_CHARS + 1;

// Writes prompt, waits for a key listed in allowed (after upper-casing a-z)
// and returns it in upper case. Other keys write the prompt again.
int prompt_key(const char* prompt, const char* allowed);

// A signed decimal number reduced to 16 bits, or default_value when no
// digit was typed. Any key other than a digit (or a leading minus) ends it.
int16_t read_number(int16_t default_value);

// A file name into buffer (LINE_BUFFER_SIZE bytes). Returns its length;
// 0 means Esc or an empty name, which callers take as a cancel.
int read_line(char* buffer);
