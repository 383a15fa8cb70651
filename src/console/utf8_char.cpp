#include "console/utf8_char.h"

namespace {

struct Range {
    uint32_t first, last;
};

// Characters drawn in two columns (East Asian Wide and Fullwidth).
constexpr Range WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Marks drawn over the character before them, and invisible format codes.
constexpr Range ZERO_WIDTH[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D}, {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <size_t N>
bool in_table(const Range (&table)[N], uint32_t code) {
    size_t low = 0, high = N;
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (code < table[mid].first)
            high = mid;
        else if (code > table[mid].last)
            low = mid + 1;
        else
            return true;
    }
    return false;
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
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
    if (in_table(ZERO_WIDTH, code)) return 0;
    return in_table(WIDE, code) ? 2 : 1;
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

int utf8_text_width(const uint8_t* text, size_t length) {
    int width = 0;
    size_t at = 0;
    while (at < length) {
        uint32_t code = 0;
        int n = utf8_decode(text + at, length - at, &code);
        if (n <= 0) {
            ++width;
            ++at;
            continue;
        }
        width += utf8_width(code);
        at += static_cast<size_t>(n);
    }
    return width;
}
