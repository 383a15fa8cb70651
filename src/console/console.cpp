// Dispatch of the console operations to the backend in use.
#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

const ConsoleOps* g_ops = nullptr;

// The current line's text, zero-terminated; what does not fit is not kept.
char g_line[CONSOLE_LINE_KEPT + 1];
size_t g_line_length = 0;

void remember_line(const char* text, size_t length) {
    size_t start = length;
    while (start > 0 && text[start - 1] != '\n') --start;
    if (start > 0) g_line_length = 0;  // a new line began in this text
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
    if (key < 0 && key != CONSOLE_RESIZED && key != CONSOLE_CONTINUED) console_exit(255);
    return key;
}

int console_read_key() {
    for (;;) {
        int key = console_read_event();
        if (key >= 0) return key;
    }
}

void console_write_bytes(const char* text, size_t length) {
    if (length == 0) return;
    remember_line(text, length);
    g_ops->write(text, length);
}

void console_write(const char* text) { console_write_bytes(text, std::strlen(text)); }

void console_printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
        console_write_bytes(buffer, static_cast<size_t>(n));
    } else if (n >= 0) {
        // A message naming a long file: the name is shown whole, or as much
        // of it as fits when memory has run out.
        size_t size = static_cast<size_t>(n) + 1;
        char* longer = static_cast<char*>(std::malloc(size));
        if (longer == nullptr) {
            console_write_bytes(buffer, sizeof buffer - 1);
        } else {
            (void)vsnprintf(longer, size, format, again);
            console_write_bytes(longer, static_cast<size_t>(n));
            std::free(longer);
        }
    }
    va_end(again);
}

void console_erase_back(int columns) { g_ops->erase_back(columns); }

int console_wait_ready(int fd, short events) {
    if (g_ops != nullptr && g_ops->wait_ready != nullptr) return g_ops->wait_ready(fd, events);
    struct pollfd p = {fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
}

int console_terminal_width() {
    if (g_ops == nullptr || g_ops->terminal_width == nullptr) return 0;
    return g_ops->terminal_width();
}

const char* console_current_line() { return g_line; }

void console_exit(int status) {
    g_ops->exit(status);
    std::_Exit(status);  // a backend's exit never comes back; this is a guard
}
