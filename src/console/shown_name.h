// How a file name is shown on a terminal. A name is bytes, kept as they
// are; what could act on the terminal, or be drawn in a width nobody can
// know, is shown as a stand-in of one column: a control code (below 20h,
// 7Fh, and 80h-9Fh as UTF-8), a bidirectional control (U+061C, U+200E,
// U+200F, U+202A-U+202E, U+2066-U+2069), a character the C library's table
// does not know as printable, each byte that starts no UTF-8 character, and
// a zero-width mark with no character before it to be drawn over.
#pragma once

#include <cstddef>

constexpr char NAME_STAND_IN = '?';

// One character of a name, or one byte that is none.
struct NameUnit {
    size_t length;  // bytes, at least 1
    int columns;    // as shown: 0 (a mark drawn over the unit before), 1 or 2
    bool stand_in;  // shown as NAME_STAND_IN
};

// The unit of name (length bytes, read from its start) that starts at
// byte at, at < length.
NameUnit name_unit(const char* name, size_t length, size_t at);

// Where the unit that holds byte at begins.
size_t name_unit_start(const char* name, size_t length, size_t at);

// Columns name[from, length) takes as shown; from is where a unit begins.
int name_columns(const char* name, size_t length, size_t from);

// Where the name's last character begins, with the marks drawn over it,
// and in *columns how many columns the whole takes. 0 and 0 for "".
size_t name_last_character(const char* name, size_t length, int* columns);

// Writes name[from, length) as shown, through write, in as few pieces as
// the stand-ins allow; from is where a unit begins.
void name_show(const char* name, size_t length, size_t from,
               void (*write)(const char* text, size_t length));
