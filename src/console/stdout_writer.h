// Writing the program's text to standard output, shown at once. On a
// terminal the code-page-437 square (FEh) becomes its UTF-8 form; elsewhere
// bytes go out as they are. The column is tracked for backends that cannot
// ask the terminal where the cursor is.
#pragma once

#include <cstddef>

void stdout_writer_init();
void stdout_write(const char* text, size_t length);
// Column of the next byte written, counted from 1.
int stdout_column();
