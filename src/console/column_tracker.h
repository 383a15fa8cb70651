// Where the cursor stands on the terminal, known from the text written and
// the terminal's width alone: the column, the pending wrap at the last
// column, and how many rows the current line has wrapped onto. Shared by
// every console backend, so they all erase the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/utf8_char.h"

// Rows of one line whose early wrap is remembered; a line longer than this
// erases its later rows as full ones.
constexpr int COLUMN_SHORT_ROWS_MAX = 4096;

struct ColumnTracker {
    int width;          // columns of the screen; 0 when unknown (a pipe): no wrapping
    int column;         // where the next character goes, from 1
    bool wrap_pending;  // a character sits in the last column and the next one wraps
    int wrapped_rows;   // rows the text has run onto since the last line feed
    // The bytes so far of a UTF-8 character that a later write completes.
    Utf8Assembly partial;
    // Bit r: row r of the line wrapped with its last column empty, because a
    // wide character did not fit there.
    uint64_t short_rows[COLUMN_SHORT_ROWS_MAX / 64];
};

void column_tracker_reset(ColumnTracker* tracker, int width);
// A new width (after a resize); the column is kept inside it, and a pending
// wrap stays pending, as xterm keeps it.
void column_tracker_set_width(ColumnTracker* tracker, int width);
// Follows text as a terminal shows it: a UTF-8 character takes its width in
// columns (a wide one wraps whole when only the last column is left), any
// other byte from 20h up takes one (the menu square FEh), CR and LF go to
// column 1, BS steps back, tabs go to the next stop.
void column_tracker_advance(ColumnTracker* tracker, const char* text, size_t length);

// The bytes that blank the column written last and leave the cursor on it:
// BS, blank, BS inside a row; at the margin and across a wrap, cursor moves
// to the cell itself (past a row's empty last column after an early wrap). Writes them to out (at
// least COLUMN_ERASE_MAX bytes) and returns their count; the tracker then stands on the blanked
// cell. 0 when there is nothing to go back over.
constexpr size_t COLUMN_ERASE_MAX = 32;
size_t column_tracker_erase(ColumnTracker* tracker, char* out);
