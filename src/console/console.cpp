// Dispatch of the console operations to the backend in use.
#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/types.h>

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

int console_read_key() {
    int key = g_ops->read_key();
    if (key < 0) console_exit(255);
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
    remember_line(name + from, length - from);
    if (g_ops->write_name != nullptr)
        g_ops->write_name(name, length, from);
    else
        g_ops->write(name + from, length - from);
}

namespace {

void write_blanks(size_t count) {
    static const char BLANKS[] = "                                ";
    for (; count > 0; count -= count < 32 ? count : 32)
        console_write_bytes(BLANKS, count < 32 ? count : 32);
}

// A %s argument: a name, padded in bytes as printf pads.
void write_name_field(const char* name, bool left, int width, int precision) {
    size_t length =
        precision >= 0 ? strnlen(name, static_cast<size_t>(precision)) : std::strlen(name);
    size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
    size_t pad = wanted > length ? wanted - length : 0;
    if (!left) write_blanks(pad);
    console_write_name(name, length);
    if (left) write_blanks(pad);
}

// One conversion other than %s, its directive holding no '*'.
template <typename T>
void write_value(const char* directive, T value) {
    char piece[64];
    int n = std::snprintf(piece, sizeof piece, directive, value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof piece) {
        console_write_bytes(piece, static_cast<size_t>(n));
        return;
    }
    size_t size = static_cast<size_t>(n) + 1;
    char* longer = static_cast<char*>(std::malloc(size));
    if (longer == nullptr) {
        console_write_bytes(piece, sizeof piece - 1);  // as much as memory allows
        return;
    }
    (void)std::snprintf(longer, size, directive, value);
    console_write_bytes(longer, static_cast<size_t>(n));
    std::free(longer);
}

// The argument of an integer conversion, taken at the size its length
// modifier gives (h and hh arrive promoted to int).
template <typename Signed, typename Unsigned>
void write_integer(const char* directive, bool is_signed, va_list* args) {
    if (!is_signed) {
        write_value(directive, va_arg(*args, Unsigned));
        return;
    }
    write_value(directive, va_arg(*args, Signed));
}

void write_conversion(const char* directive, const char* size, char conversion, va_list* args) {
    bool is_signed = conversion == 'd' || conversion == 'i';
    if (is_signed || std::strchr("ouxX", conversion) != nullptr) {
        if (std::strcmp(size, "ll") == 0)
            write_integer<long long, unsigned long long>(directive, is_signed, args);
        else if (std::strcmp(size, "l") == 0)
            write_integer<long, unsigned long>(directive, is_signed, args);
        else if (std::strcmp(size, "z") == 0)
            write_integer<ssize_t, size_t>(directive, is_signed, args);
        else if (std::strcmp(size, "j") == 0)
            write_integer<intmax_t, uintmax_t>(directive, is_signed, args);
        else if (std::strcmp(size, "t") == 0)
            write_integer<ptrdiff_t, size_t>(directive, is_signed, args);
        else
            write_integer<int, unsigned>(directive, is_signed, args);
    } else if (conversion == 'c') {
        write_value(directive, va_arg(*args, int));
    } else if (conversion == 'p') {
        write_value(directive, va_arg(*args, void*));
    } else if (std::strchr("fFeEgGaA", conversion) != nullptr) {
        if (std::strcmp(size, "L") == 0)
            write_value(directive, va_arg(*args, long double));
        else
            write_value(directive, va_arg(*args, double));
    }
}

// A number in a format, or a '*' taken from the arguments; *at moves past it.
int format_number(const char** at, va_list* args) {
    if (**at == '*') {
        ++*at;
        return va_arg(*args, int);
    }
    int value = 0;
    for (; **at >= '0' && **at <= '9'; ++*at)
        if (value < 100000) value = value * 10 + (**at - '0');
    return value;
}

// The program's text is written as it stands and its %s arguments as
// names; every other conversion is made by snprintf, one at a time.
void write_formatted(const char* format, va_list* args) {
    const char* text = format;
    for (;;) {
        const char* percent = std::strchr(text, '%');
        if (percent == nullptr) {
            console_write(text);
            return;
        }
        console_write_bytes(text, static_cast<size_t>(percent - text));
        const char* at = percent + 1;
        if (*at == '%') {
            console_write_bytes("%", 1);
            text = at + 1;
            continue;
        }
        char flags[8] = "";
        size_t flag_count = 0;
        for (; *at != '\0' && std::strchr("-+ #0", *at) != nullptr; ++at)
            if (flag_count + 1 < sizeof flags) flags[flag_count++] = *at;
        flags[flag_count] = '\0';
        int width = format_number(&at, args);
        bool left = std::strchr(flags, '-') != nullptr || width < 0;
        if (width < 0) width = -width;
        int precision = -1;
        if (*at == '.') {
            ++at;
            precision = format_number(&at, args);
        }
        char size[3] = "";
        for (size_t n = 0; n < 2 && *at != '\0' && std::strchr("hlLzjt", *at) != nullptr; ++at)
            size[n++] = *at;
        char conversion = *at;
        text = conversion != '\0' ? at + 1 : at;
        if (conversion == 's') {
            write_name_field(va_arg(*args, const char*), left, width, precision);
            continue;
        }
        // The directive again, with the numbers a '*' took in place.
        char width_text[16] = "";
        char precision_text[16] = "";
        if (width > 0) (void)std::snprintf(width_text, sizeof width_text, "%d", width);
        if (precision >= 0)
            (void)std::snprintf(precision_text, sizeof precision_text, ".%d", precision);
        bool minus_given = std::strchr(flags, '-') != nullptr;
        char directive[64];
        (void)std::snprintf(directive, sizeof directive, "%%%s%s%s%s%s%c", flags,
                            left && !minus_given ? "-" : "", width_text, precision_text, size,
                            conversion);
        write_conversion(directive, size, conversion, args);
    }
}

}  // namespace

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_formatted(format, &args);
    va_end(args);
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
