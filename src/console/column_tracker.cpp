// Column tracking by the rules xterm and its kin follow: a character written
// in the last column leaves the cursor there with a wrap pending, and the
// wrap happens only when the next character comes.
#include "console/column_tracker.h"

#include <cstdio>

namespace {

constexpr int TAB_STOP = 8;

void mark_row(ColumnTracker* t, int row, bool short_row) {
    if (row < 0 || row >= COLUMN_SHORT_ROWS_MAX) return;
    uint64_t bit = uint64_t{1} << (row % 64);
    if (short_row)
        t->short_rows[row / 64] |= bit;
    else
        t->short_rows[row / 64] &= ~bit;
}

bool row_is_short(const ColumnTracker* t, int row) {
    if (row < 0 || row >= COLUMN_SHORT_ROWS_MAX) return false;
    return (t->short_rows[row / 64] >> (row % 64) & 1u) != 0;
}

void wrap(ColumnTracker* t, bool short_row) {
    mark_row(t, t->wrapped_rows, short_row);
    t->wrap_pending = false;
    t->column = 1;
    ++t->wrapped_rows;
}

// A character of columns 1 or 2 cells. As xterm does, a wide one that finds
// only the last column free leaves it empty and goes to the next row.
void put_character(ColumnTracker* t, int columns) {
    if (columns <= 0) return;  // a combining mark: drawn over the last cell
    if (t->wrap_pending) {
        wrap(t, false);
    } else if (columns == 2 && t->width > 1 && t->column >= t->width) {
        wrap(t, true);
    }
    if (t->width > 0 && t->column + columns - 1 >= t->width) {
        t->column = t->width;
        t->wrap_pending = true;
    } else {
        t->column += columns;
    }
}

void put_printable(ColumnTracker* t) { put_character(t, 1); }

// Bytes that make no character show as one cell each.
void put_cells(ColumnTracker* t, int count) {
    for (int i = 0; i < count; ++i) put_printable(t);
}

// A character cut short by a byte below 80h.
void settle_partial(ColumnTracker* t) {
    put_cells(t, t->partial.length);
    t->partial.length = 0;
}

// A byte from 80h up: part of a UTF-8 character, or a cell of its own.
void put_high_byte(ColumnTracker* t, unsigned char c) {
    uint32_t code = 0;
    int dropped = 0;
    int n = utf8_assemble(&t->partial, c, &code, &dropped);
    put_cells(t, dropped);
    if (n <= 0) return;
    // A C1 control takes no column, as C0 ones do; a character the table
    // does not know is guessed at one (names show such as a stand-in).
    int width = utf8_width(code);
    put_character(t, width >= 0 ? width : (c1_control(code) ? 0 : 1));
}

// Cursor up one row (when asked) and to column, with " " written there and
// the cursor put back on it. Absolute column moves also end a pending wrap,
// which a BS would not do alike on every terminal.
size_t blank_at(char* out, bool up, int column) {
    int n = std::snprintf(out, COLUMN_ERASE_MAX, "%s\x1B[%dG \x1B[%dG", up ? "\x1B[A" : "", column,
                          column);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace

void column_tracker_reset(ColumnTracker* tracker, int width) {
    *tracker = ColumnTracker{width > 0 ? width : 0, 1, false, 0, {}, {}};
}

void column_tracker_set_width(ColumnTracker* tracker, int width) {
    tracker->width = width > 0 ? width : 0;
    // As xterm does, a resize leaves a pending wrap pending, also on a wider
    // screen: the next character still goes to the next row.
    if (tracker->width == 0) {
        tracker->wrap_pending = false;
    } else if (tracker->column >= tracker->width) {
        tracker->column = tracker->width;
    }
}

void column_tracker_advance(ColumnTracker* tracker, const char* text, size_t length) {
    ColumnTracker& t = *tracker;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            put_high_byte(&t, c);
            continue;
        }
        if (t.partial.length > 0) settle_partial(&t);
        // Nearly every byte is printable: one test for those.
        if (c >= ' ' && c != 0x7F) {
            put_printable(&t);
            continue;
        }
        switch (c) {
            case '\n':
                // Output processing turns it into CR LF.
                t.wrapped_rows = 0;
                [[fallthrough]];
            case '\r':
                t.column = 1;
                t.wrap_pending = false;
                break;
            case '\b':
                t.wrap_pending = false;
                if (t.column > 1) --t.column;
                break;
            case '\t': {
                int next = ((t.column - 1) / TAB_STOP + 1) * TAB_STOP + 1;
                if (t.width > 0 && next > t.width) next = t.width;
                if (!t.wrap_pending) t.column = next;
                break;
            }
            default: break;  // the bell and other controls take no column
        }
    }
}

size_t column_tracker_erase(ColumnTracker* tracker, char* out) {
    ColumnTracker& t = *tracker;
    if (t.wrap_pending) {
        // The last character is in the last column, under the cursor.
        t.wrap_pending = false;
        return blank_at(out, false, t.column);
    }
    if (t.column > 1) {
        --t.column;
        out[0] = '\b';
        out[1] = ' ';
        out[2] = '\b';
        return 3;
    }
    if (t.width > 0 && t.wrapped_rows > 0) {
        // Back across the wrap, to the end of the row above: its last
        // column, or the one before when a wide character left that empty.
        --t.wrapped_rows;
        t.column = row_is_short(&t, t.wrapped_rows) ? t.width - 1 : t.width;
        return blank_at(out, true, t.column);
    }
    return 0;
}
