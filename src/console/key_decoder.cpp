// Key decoding: one plain byte, or one escape sequence, at a time.
#include "console/key_decoder.h"

namespace {

constexpr unsigned char ESC = 0x1B;
// Numbers in sequences are capped here, well above any key number.
constexpr int NUMBER_CAP = 10000;

int done(KeyDecode* result, size_t consumed) {
    result->consumed = consumed;
    return KEY_DECODE_DONE;
}

int one_key(KeyDecode* result, size_t consumed, unsigned char key) {
    result->count = 1;
    result->keys[0] = key;
    return done(result, consumed);
}

int extended_key(KeyDecode* result, size_t consumed, unsigned char scan) {
    result->count = 2;
    result->keys[0] = 0x00;
    result->keys[1] = scan;
    return done(result, consumed);
}

bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Scan code for a final letter shared by the ESC [ and ESC O forms, 0 if none.
unsigned char letter_scan(unsigned char final) {
    switch (final) {
        case 'A': return SCAN_UP;
        case 'B': return SCAN_DOWN;
        case 'C': return SCAN_RIGHT;
        case 'D': return SCAN_LEFT;
        case 'H': return SCAN_HOME;
        case 'F': return SCAN_END;
        case 'P': return SCAN_F1;
        case 'Q': return SCAN_F1 + 1;
        case 'R': return SCAN_F1 + 2;
        case 'S': return SCAN_F1 + 3;
        default: return 0;
    }
}

// Scan code for ESC [ n ~, 0 if n names no key we know.
unsigned char tilde_scan(int n) {
    switch (n) {
        case 1: case 7: return SCAN_HOME;
        case 4: case 8: return SCAN_END;
        case 2: return SCAN_INSERT;
        case 3: return SCAN_DELETE;
        case 5: return SCAN_PGUP;
        case 6: return SCAN_PGDN;
        case 23: return SCAN_F11;
        case 24: return SCAN_F12;
        default: break;
    }
    if (n >= 11 && n <= 15) return static_cast<unsigned char>(SCAN_F1 + (n - 11));
    if (n >= 17 && n <= 21) return static_cast<unsigned char>(SCAN_F1 + 5 + (n - 17));
    return 0;
}

// The first number of a parameter string of digits and semicolons: -1 when
// it is empty, -2 when the string holds anything else (private markers,
// sub-parameters), which no key of ours uses.
int first_parameter(const unsigned char* p, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!is_digit(p[i]) && p[i] != ';') return -2;
    if (length == 0 || p[0] == ';') return -1;
    int n = 0;
    for (size_t i = 0; i < length && is_digit(p[i]); ++i)
        if (n < NUMBER_CAP) n = n * 10 + (p[i] - '0');
    return n;
}

// bytes[0..final_at] is a complete sequence: ESC, '[' or 'O', parameters
// at [2..final_at), the final byte.
int finish_sequence(const unsigned char* bytes, size_t final_at, KeyDecode* result) {
    size_t consumed = final_at + 1;
    unsigned char final = bytes[final_at];
    int n = first_parameter(bytes + 2, final_at - 2);
    if (n == -2) return done(result, consumed);
    // In ESC O any digits are modifiers; in ESC [ 1 ; 5 A the 1 stands for
    // no count, and another count names no key.
    bool tilde = bytes[1] == '[' && final == '~';
    unsigned char scan = 0;
    if (tilde && n > 0)
        scan = tilde_scan(n);
    else if (!tilde && (bytes[1] == 'O' || n == -1 || n == 1))
        scan = letter_scan(final);
    if (scan == 0) return done(result, consumed);  // unknown: dropped whole
    return extended_key(result, consumed, scan);
}

// ESC [ [ A..E: the Linux console's F1..F5.
int decode_linux_function(size_t length, const unsigned char* bytes, bool more_may_follow,
                          KeyDecode* result) {
    if (length < 4) return more_may_follow ? KEY_DECODE_NEED_MORE : done(result, length);
    unsigned char c = bytes[3];
    if (!is_final(c)) return done(result, 3);
    if (c >= 'A' && c <= 'E') return extended_key(result, 4, static_cast<unsigned char>(SCAN_F1 + (c - 'A')));
    return done(result, 4);
}

// bytes starts with ESC followed by '[' or 'O'.
int decode_sequence(const unsigned char* bytes, size_t length, bool more_may_follow,
                    KeyDecode* result) {
    bool csi = bytes[1] == '[';
    if (csi && length >= 3 && bytes[2] == '[')
        return decode_linux_function(length, bytes, more_may_follow, result);
    bool intermediates = false;
    for (size_t i = 2; i < length; ++i) {
        if (i >= KEY_SEQUENCE_MAX) return done(result, i);
        unsigned char c = bytes[i];
        if (is_parameter(c) && !intermediates && (csi || is_digit(c) || c == ';')) continue;
        if (is_intermediate(c) && csi) {
            intermediates = true;
            continue;
        }
        if (is_final(c)) {
            if (intermediates) return done(result, i + 1);
            return finish_sequence(bytes, i, result);
        }
        // Not part of a sequence. Right after the introducer it means the
        // user typed Esc and then that key: Esc stands alone. Further on,
        // the broken sequence so far is dropped.
        if (i == 2) return one_key(result, 1, ESC);
        return done(result, i);
    }
    if (length >= KEY_SEQUENCE_MAX) return done(result, length);
    if (more_may_follow) return KEY_DECODE_NEED_MORE;
    // Nothing more came. Esc and a bracket or O typed quickly are two keys;
    // a longer fragment is a sequence cut short and is dropped.
    if (length == 2) return one_key(result, 1, ESC);
    return done(result, length);
}

int number(const unsigned char* bytes, size_t length, size_t* i) {
    size_t start = *i;
    int n = 0;
    while (*i < length && is_digit(bytes[*i])) {
        if (n < NUMBER_CAP) n = n * 10 + (bytes[*i] - '0');
        ++*i;
    }
    return *i > start ? n : -1;
}

}  // namespace

int key_decode(const unsigned char* bytes, size_t length, bool more_may_follow,
               KeyDecode* result) {
    *result = KeyDecode{0, 0, {0, 0}};
    if (length == 0) return KEY_DECODE_NEED_MORE;
    unsigned char c = bytes[0];
    if (c != ESC) {
        if (c == 0x7F) return one_key(result, 1, 0x08);
        if (c == '\n') return one_key(result, 1, '\r');
        // A NUL (Ctrl-Space) would pose as the 00h of an extended key.
        if (c == 0x00) return done(result, 1);
        return one_key(result, 1, c);
    }
    if (length == 1) return more_may_follow ? KEY_DECODE_NEED_MORE : one_key(result, 1, ESC);
    if (bytes[1] == '[' || bytes[1] == 'O') {
        int status = decode_sequence(bytes, length, more_may_follow, result);
        if (status == KEY_DECODE_NEED_MORE) *result = KeyDecode{0, 0, {0, 0}};
        return status;
    }
    return one_key(result, 1, ESC);
}

int find_cursor_report(const unsigned char* bytes, size_t length, size_t* offset,
                       size_t* size, int* row, int* column) {
    for (size_t start = 0; start + 1 < length; ++start) {
        if (bytes[start] != ESC || bytes[start + 1] != '[') continue;
        size_t i = start + 2;
        int r = number(bytes, length, &i);
        if (r < 0 || i >= length || bytes[i] != ';') continue;
        ++i;
        int c = number(bytes, length, &i);
        if (c < 0 || i >= length || bytes[i] != 'R') continue;
        *offset = start;
        *size = i + 1 - start;
        *row = r;
        *column = c;
        return 0;
    }
    return 1;
}
