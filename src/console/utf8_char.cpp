#include "console/utf8_char.h"

#include <locale.h>
#include <wchar.h>

namespace {

// The C library's own table of widths, which terminals are built to follow,
// in a UTF-8 locale named here: the user's environment is not consulted.
// nullptr when the system has no such locale. Looked up once, on first
// use; the program has one thread.
locale_t g_locale = nullptr;
bool g_locale_looked_up = false;

locale_t utf8_locale() {
    if (!g_locale_looked_up) {
        g_locale_looked_up = true;
        g_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    }
    return g_locale;
}

}  // namespace

int utf8_decode(const uint8_t* bytes, size_t length, uint32_t* code) {
    if (length == 0) return UTF8_INCOMPLETE;
    uint8_t lead = bytes[0];
    int count;
    uint32_t value;
    // The allowed range of the second byte rules out overlong forms,
    // surrogates and values above 10FFFFh as early as possible.
    uint8_t low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < count; ++i) {
        if (static_cast<size_t>(i) >= length) return UTF8_INCOMPLETE;
        uint8_t next = bytes[i];
        if (next < low || next > high) return 0;
        low = 0x80;
        high = 0xBF;
        value = value << 6 | (next & 0x3Fu);
    }
    *code = value;
    return count;
}

int utf8_assemble(Utf8Assembly* a, uint8_t byte, uint32_t* code, int* dropped) {
    bool continuation = byte <= 0xBF;
    *dropped = 0;
    if (a->length > 0 && !continuation) {
        *dropped = a->length;
        a->length = 0;
    }
    if (a->length == 0 && continuation) {
        ++*dropped;
        return 0;
    }
    a->bytes[a->length++] = byte;
    int n = utf8_decode(a->bytes, static_cast<size_t>(a->length), code);
    if (n == UTF8_INCOMPLETE) return n;
    if (n == 0) *dropped += a->length;
    a->length = 0;
    return n;
}

int utf8_width(uint32_t code) {
    if (code < 0x20 || code == 0x7F || c1_control(code)) return -1;
    locale_t locale = utf8_locale();
    if (locale == static_cast<locale_t>(nullptr)) return 1;
    locale_t previous = uselocale(locale);
    int width = wcwidth(static_cast<wchar_t>(code));
    (void)uselocale(previous);
    return width;
}

size_t utf8_whole_prefix(const uint8_t* text, size_t length) {
    size_t at = 0;
    while (at < length) {
        uint32_t code = 0;
        int n = utf8_decode(text + at, length - at, &code);
        if (n == UTF8_INCOMPLETE) break;
        // A byte that is no character stays a unit of its own: file names
        // need not be UTF-8.
        at += n == 0 ? 1 : static_cast<size_t>(n);
    }
    return at;
}
