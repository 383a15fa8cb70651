#include "console/stdout_writer.h"

#include <cerrno>
#include <unistd.h>

#include "console/output_signals.h"

namespace {

bool g_translate = false;
int g_column = 1;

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

void track(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Nearly every byte is printable: one test for those.
        if (c >= ' ') {
            ++g_column;
            continue;
        }
        if (c == '\n' || c == '\r')
            g_column = 1;
        else if (c == '\b')
            g_column = g_column > 1 ? g_column - 1 : 1;
        else if (c != '\a')
            ++g_column;
    }
}

}  // namespace

void stdout_writer_init() {
    g_translate = ::isatty(STDOUT_FILENO) == 1;
    g_column = 1;
}

void stdout_write(const char* text, size_t length) {
    track(text, length);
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

int stdout_column() { return g_column; }
