// Writing the program's text to standard output, shown at once. On a
// terminal the code-page-437 square (FEh) becomes its UTF-8 form; elsewhere
// bytes go out as they are. The cursor's column is followed as the text goes
// out, so the last characters can be erased without asking the terminal.
// File names reach a terminal only in a form that cannot act on it.
#pragma once

#include <cstddef>

// Starts at column 1 with no width known; the square is translated when
// standard output is a terminal.
void stdout_writer_init();
// Width of the screen in columns; 0 (the start) for none known.
void stdout_writer_set_width(int width);
void stdout_write(const char* text, size_t length);
// A file name, name[from, length): on a terminal as shown_name.h says (the
// cursor followed through what is shown), elsewhere byte for byte.
void stdout_write_name(const char* name, size_t length, size_t from);
// Blanks the last columns characters written and leaves the cursor on the
// first of them.
void stdout_erase_back(int columns);
// On a terminal, ends the line when the cursor is not at the start of one,
// so that the shell's prompt begins a line of its own; elsewhere does
// nothing. Safe in a signal handler.
void stdout_end_line();
