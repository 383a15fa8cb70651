// Column tracking by the rules xterm and its kin follow: a character written
// in the last column leaves the cursor there with a wrap pending, and the
// wrap happens only when the next character comes.
#include "console/column_tracker.h"

#include <cstdio>

namespace {

constexpr int TAB_STOP = 8;

void put_printable(ColumnTracker* t) {
    if (t->wrap_pending) {
        t->wrap_pending = false;
        t->column = 1;
        ++t->wrapped_rows;
    }
    if (t->width > 0 && t->column >= t->width) {
        t->column = t->width;
        t->wrap_pending = true;
    } else {
        ++t->column;
    }
}

// Cursor up one row (when asked) and to column, with " " written there and
// the cursor put back on it. Absolute column moves also end a pending wrap,
// which a BS would not do alike on every terminal.
size_t blank_at(char* out, bool up, int column) {
    int n = std::snprintf(out, COLUMN_ERASE_MAX, "%s\x1B[%dG \x1B[%dG", up ? "\x1B[A" : "",
                          column, column);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace

void column_tracker_reset(ColumnTracker* tracker, int width) {
    *tracker = ColumnTracker{width > 0 ? width : 0, 1, false, 0};
}

void column_tracker_set_width(ColumnTracker* tracker, int width) {
    tracker->width = width > 0 ? width : 0;
    if (tracker->width > 0 && tracker->column >= tracker->width) {
        tracker->column = tracker->width;
    } else {
        tracker->wrap_pending = false;
    }
}

void column_tracker_advance(ColumnTracker* tracker, const char* text, size_t length) {
    ColumnTracker& t = *tracker;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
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
            default:
                break;  // the bell and other controls take no column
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
        // Back across the wrap, to the end of the row above.
        --t.wrapped_rows;
        t.column = t.width;
        return blank_at(out, true, t.width);
    }
    return 0;
}
