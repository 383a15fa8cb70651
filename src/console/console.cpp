// Dispatch of the console operations to the backend in use.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const ConsoleOps* g_ops = nullptr;
}

void console_use(const ConsoleOps* ops) { g_ops = ops; }

int console_read_key() {
    int key = g_ops->read_key();
    if (key < 0) console_exit(255);
    return key;
}

void console_write_bytes(const char* text, size_t length) {
    if (length > 0) g_ops->write(text, length);
}

void console_write(const char* text) { console_write_bytes(text, std::strlen(text)); }

void console_printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
    console_write_bytes(buffer, length);
}

void console_erase_back(int columns) { g_ops->erase_back(columns); }

void console_exit(int status) {
    g_ops->exit(status);
    std::_Exit(status);  // a backend's exit never comes back; this is a guard
}
