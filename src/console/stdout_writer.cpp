#include "console/stdout_writer.h"

#include <cerrno>
#include <unistd.h>

#include "console/column_tracker.h"
#include "console/output_signals.h"
#include "console/shown_name.h"

namespace {

bool g_translate = false;
ColumnTracker g_tracker{};  // set by stdout_writer_init

void write_all(const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            output_failed(errno);
            return;  // nowhere left to report it
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

void stdout_writer_init() {
    g_translate = ::isatty(STDOUT_FILENO) == 1;
    column_tracker_reset(&g_tracker, 0);
}

void stdout_writer_set_width(int width) { column_tracker_set_width(&g_tracker, width); }

void stdout_write(const char* text, size_t length) {
    column_tracker_advance(&g_tracker, text, length);
    if (!g_translate) {
        write_all(text, length);
        return;
    }
    static const char square[] = "\xE2\x96\xA0";  // U+25A0
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) != 0xFE) continue;
        write_all(text + start, i - start);
        write_all(square, 3);
        start = i + 1;
    }
    write_all(text + start, length - start);
}

void stdout_write_name(const char* name, size_t length, size_t from) {
    // Through a pipe or into a file the name is its bytes.
    if (!g_translate) {
        stdout_write(name + from, length - from);
        return;
    }
    name_show(name, length, from, stdout_write);
}

void stdout_erase_back(int columns) {
    // Gathered into one write: the terminal draws the erase at once, and
    // a long one costs few calls. Only an erase wider than the buffer
    // (a name hundreds of columns long) takes more than one.
    static char bytes[COLUMN_ERASE_MAX * 256];
    size_t used = 0;
    for (int i = 0; i < columns; ++i) {
        if (sizeof bytes - used < COLUMN_ERASE_MAX) {
            write_all(bytes, used);
            used = 0;
        }
        size_t n = column_tracker_erase(&g_tracker, bytes + used);
        if (n == 0) break;
        used += n;
    }
    write_all(bytes, used);
}

void stdout_end_line() {
    if (!g_translate || (g_tracker.column == 1 && !g_tracker.wrap_pending)) return;
    column_tracker_advance(&g_tracker, "\n", 1);
    // Only write itself: this runs in signal handlers too, and a failure
    // here has nothing left to tell.
    while (::write(STDOUT_FILENO, "\n", 1) < 0 && errno == EINTR) {
    }
}
