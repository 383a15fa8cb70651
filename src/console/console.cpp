// Dispatch of the console operations to the backend in use.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/ending_signals.h"

namespace {

// Null until console_use sets it; the calls through it do not check, so a backend must be chosen
// first.
const ConsoleOps* g_ops = nullptr;

// The current line's text, zero-terminated; what does not fit is not kept.
char g_line[CONSOLE_LINE_KEPT + 1];
size_t g_line_length = 0;

// Scans back from the end for the last line feed and keeps only what follows it. For "ab\ncd"
// start is 3, the older text is dropped and "cd" is kept; without a line feed the text is
// appended.
void remember_line(const char* text, size_t length) {
    size_t start = length;
    while (start > 0 && text[start - 1] != '\n') --start;
    if (start > 0) g_line_length = 0;  // a new line began in this text
    // Never below 0, as the length stops at CONSOLE_LINE_KEPT; the array's extra byte holds the
    // zero. With 510 bytes kept and 3 new ones, room is 1 and one byte is added.
    size_t room = CONSOLE_LINE_KEPT - g_line_length;
    size_t kept = length - start < room ? length - start : room;
    std::memcpy(g_line + g_line_length, text + start, kept);
    g_line_length += kept;
    g_line[g_line_length] = '\0';
}

}  // namespace

void console_use(const ConsoleOps* ops) {
    g_ops = ops;
    g_line_length = 0;
    g_line[0] = '\0';
}

int console_read_event() {
    int key = g_ops->read_key();
    // Any other negative code is end of input or a read error, so callers see just keys and the
    // two screen events.
    if (key < 0 && key != CONSOLE_RESIZED && key != CONSOLE_CONTINUED) console_exit(255);
    return key;
}

void console_write_bytes(const char* text, size_t length) {
    if (length == 0) return;
    remember_line(text, length);
    g_ops->write(text, length);
}

void console_write(const char* text) { console_write_bytes(text, std::strlen(text)); }

void console_write_name(const char* name, size_t length, size_t from) {
    if (length <= from) return;
    // The line keeps the name's own bytes, even where the backend shows others in their place.
    remember_line(name + from, length - from);
    g_ops->write_name(name, length, from);
}

void console_name_message(const char* before, const char* name, const char* after) {
    console_write(before);
    console_write_name(name, std::strlen(name));
    console_write(after);
}

void console_printf(const char* format, ...) {
    static char buffer[CONSOLE_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    size_t length = static_cast<size_t>(n);
    // vsnprintf returns the length the whole text would have had, so a larger n means the buffer
    // holds just the first CONSOLE_MESSAGE_MAX bytes.
    if (length > CONSOLE_MESSAGE_MAX) {
        // Cut: what follows must still begin on a line of its own.
        length = CONSOLE_MESSAGE_MAX;
        size_t format_length = std::strlen(format);
        if (format_length > 0 && format[format_length - 1] == '\n') buffer[length - 1] = '\n';
    }
    console_write_bytes(buffer, length);
}

void console_erase_back(int columns) { g_ops->erase_back(columns); }

int console_wait_ready(int fd, short events) { return g_ops->wait_ready(fd, events); }

void console_hold_ending_signals() { ending_signals_hold(); }

bool console_ending_signal_pending() { return ending_signals_stop_pending(); }

void console_release_ending_signals() { ending_signals_release(); }

int console_terminal_width() { return g_ops->terminal_width(); }

const char* console_current_line() { return g_line; }

void console_exit(int status) {
    g_ops->exit(status);
    std::_Exit(status);  // a backend's exit never comes back; this is a guard
}
