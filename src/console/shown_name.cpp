#include "console/shown_name.h"

#include <cstdint>

#include "console/utf8_char.h"

namespace {

// Bytes of the unit at at, without asking its width.
size_t unit_length(const char* name, size_t length, size_t at) {
    uint32_t code = 0;
    int n = utf8_decode(reinterpret_cast<const uint8_t*>(name) + at, length - at, &code);
    return n > 0 ? static_cast<size_t>(n) : 1;
}

// The bidirectional controls: a terminal that lays out right-to-left text
// acts on them, reordering what follows (the rest of the line, the
// prompt), and the C library counts them as zero-width marks.
bool bidi_control(uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

NameUnit name_unit(const char* name, size_t length, size_t at) {
    uint32_t code = 0;
    int n = utf8_decode(reinterpret_cast<const uint8_t*>(name) + at, length - at, &code);
    // A byte cut short at the end is a byte of its own, as one followed by
    // something that cannot continue it.
    if (n <= 0) return NameUnit{1, 1, true};
    int width = utf8_width(code);
    if (width < 0 || (width == 0 && at == 0) || bidi_control(code))
        return NameUnit{static_cast<size_t>(n), 1, true};
    return NameUnit{static_cast<size_t>(n), width, false};
}

size_t name_unit_start(const char* name, size_t length, size_t at) {
    size_t start = 0;
    while (start < length) {
        size_t next = start + unit_length(name, length, start);
        if (next > at) break;
        start = next;
    }
    return start;
}

int name_columns(const char* name, size_t length, size_t from) {
    int columns = 0;
    for (size_t at = from; at < length;) {
        NameUnit unit = name_unit(name, length, at);
        columns += unit.columns;
        at += unit.length;
    }
    return columns;
}

size_t name_last_character(const char* name, size_t length, int* columns) {
    size_t start = 0;
    *columns = 0;
    for (size_t at = 0; at < length;) {
        NameUnit unit = name_unit(name, length, at);
        if (unit.columns > 0) {
            start = at;
            *columns = unit.columns;
        }
        at += unit.length;
    }
    return start;
}

void name_show(const char* name, size_t length, size_t from,
               void (*write)(const char* text, size_t length)) {
    static const char STAND_IN[] = {NAME_STAND_IN};
    size_t run = from;  // start of the bytes shown as they are, not yet written
    for (size_t at = from; at < length;) {
        NameUnit unit = name_unit(name, length, at);
        if (unit.stand_in) {
            if (at > run) write(name + run, at - run);
            write(STAND_IN, 1);
            run = at + unit.length;
        }
        at += unit.length;
    }
    if (length > run) write(name + run, length - run);
}
