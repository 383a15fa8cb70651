// Key decoding: one plain byte, one Alt key, or one escape sequence (with
// an Esc before it for Alt), at a time. Which key a sequence names is looked
// up in the key table.
#include "console/key_decoder.h"

#include "console/key_codes.h"
#include "console/key_table.h"

namespace {

// Numbers in sequences are capped here, well above any key number.
constexpr int NUMBER_CAP = 10000;

int done(KeyDecode* result, size_t consumed) {
    result->consumed = consumed;
    return DECODE_DONE;
}

int one_key(KeyDecode* result, size_t consumed, unsigned char key) {
    result->count = 1;
    result->keys[0] = key;
    return done(result, consumed);
}

int extended_key(KeyDecode* result, size_t consumed, unsigned char scan) {
    if (scan == NO_CODE) return done(result, consumed);
    result->count = 2;
    result->keys[0] = KEY_EXTENDED;
    result->keys[1] = scan;
    return done(result, consumed);
}

bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Alt with the key of byte, which came in the same read as the Esc before
// it; consumed counts the Esc too. A key without an Alt code gives none.
int alt_key(KeyDecode* result, size_t consumed, unsigned char byte) {
    return extended_key(result, consumed, alt_scan_code(byte));
}

// Where a sequence starts in the bytes: at 0, or at 1 after an Esc that came
// in the same read, as rxvt and PuTTY send the key with Alt (ESC ESC [ A).
struct Sequence {
    size_t at;            // index of the sequence's ESC
    int modifiers;        // MOD_ALT after such an Esc, else 0
    bool introducer_alt;  // ESC and '[' or 'O' came in one read
};

// xterm's modifier parameter, 1 + flags; 0 for none or nonsense.
int modifiers_of(int parameter) {
    if (parameter < 2 || parameter > 16) return 0;
    return parameter - 1;
}

const KeyRow* row_by_final(unsigned char final) {
    for (size_t i = 0; i < KEY_ROW_COUNT; ++i)
        for (const char* f = KEY_ROWS[i].finals; *f != '\0'; ++f)
            if (static_cast<unsigned char>(*f) == final) return &KEY_ROWS[i];
    return nullptr;
}

// The row for ESC [ n ~; *shifted is set when the number itself means Shift.
const KeyRow* row_by_tilde(int n, bool* shifted) {
    for (size_t i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        if (n == row.tilde[0] || n == row.tilde[1]) return &row;
        if (n == row.shift_tilde) {
            *shifted = true;
            return &row;
        }
    }
    return nullptr;
}

const KeyRow* row_by(char KeyRow::*field, unsigned char final) {
    for (size_t i = 0; i < KEY_ROW_COUNT; ++i)
        if (KEY_ROWS[i].*field != 0 && static_cast<unsigned char>(KEY_ROWS[i].*field) == final)
            return &KEY_ROWS[i];
    return nullptr;
}

// The numbers of a parameter string of digits and semicolons: at most two,
// -1 where one is empty. 1 when the string holds anything else (private
// markers, sub-parameters, a third number), which no key of ours uses.
int parameters(const unsigned char* p, size_t length, int* first, int* second) {
    int values[2] = {-1, -1};
    int index = 0;
    for (size_t i = 0; i < length; ++i) {
        if (p[i] == ';') {
            if (++index > 1) return 1;
            continue;
        }
        if (!is_digit(p[i])) return 1;
        int& v = values[index];
        if (v < 0) v = 0;
        if (v < NUMBER_CAP) v = v * 10 + (p[i] - '0');
    }
    *first = values[0];
    *second = values[1];
    return 0;
}

// The numbers between a complete sequence's introducer (ESC [ or ESC O)
// and its final byte at final_at, as parameters gives them.
int sequence_numbers(const unsigned char* bytes, const Sequence& seq, size_t final_at, int* n,
                     int* m) {
    size_t first = seq.at + 2;
    return parameters(bytes + first, final_at - first, n, m);
}

// bytes[seq.at..final_at] is a complete ESC [ sequence.
int finish_csi(const unsigned char* bytes, const Sequence& seq, size_t final_at,
               KeyDecode* result) {
    size_t consumed = final_at + 1;
    unsigned char final = bytes[final_at];
    int n = -1, m = -1;
    if (sequence_numbers(bytes, seq, final_at, &n, &m) != 0) return done(result, consumed);
    int modifiers = modifiers_of(m) | seq.modifiers;
    const KeyRow* row = nullptr;
    switch (final) {
        case '~':
        case '$':    // rxvt: with Shift
        case '^':    // rxvt: with Ctrl
        case '@': {  // rxvt: with Ctrl and Shift
            if (n <= 0) return done(result, consumed);
            bool shifted = false;
            row = row_by_tilde(n, &shifted);
            if (shifted) modifiers |= MOD_SHIFT;
            if (final == '$' || final == '@') modifiers |= MOD_SHIFT;
            if (final == '^' || final == '@') modifiers |= MOD_CTRL;
            break;
        }
        default:
            // In ESC [ 1 ; 5 A the 1 stands for no count; another names no key.
            if (n != -1 && n != 1) return done(result, consumed);
            if (n == -1 && m == -1 && row_by(&KeyRow::rxvt_final, final) != nullptr) {
                row = row_by(&KeyRow::rxvt_final, final);
                modifiers |= MOD_SHIFT;
            } else {
                row = row_by_final(final);
            }
            break;
    }
    if (row == nullptr) return done(result, consumed);  // unknown: dropped whole
    return extended_key(result, consumed, key_row_scan(*row, modifiers));
}

// bytes[seq.at..final_at] is a complete ESC O sequence; any digits are
// modifiers. A keypad key gives what is printed on it, with Alt too.
int finish_ss3(const unsigned char* bytes, const Sequence& seq, size_t final_at,
               KeyDecode* result) {
    size_t consumed = final_at + 1;
    unsigned char final = bytes[final_at];
    int n = -1, m = -1;
    if (sequence_numbers(bytes, seq, final_at, &n, &m) != 0) return done(result, consumed);
    int modifiers = modifiers_of(m >= 0 ? m : n) | seq.modifiers;
    for (size_t i = 0; i < KEYPAD_ROW_COUNT; ++i)
        if (static_cast<unsigned char>(KEYPAD_ROWS[i].final) == final)
            return one_key(result, consumed, static_cast<unsigned char>(KEYPAD_ROWS[i].key));
    const KeyRow* row = row_by(&KeyRow::rxvt_final, final);
    if (row != nullptr && n == -1) {
        modifiers |= MOD_CTRL;
    } else {
        row = row_by_final(final);
    }
    if (row == nullptr) return done(result, consumed);
    return extended_key(result, consumed, key_row_scan(*row, modifiers));
}

// ESC [ [ A..E: the Linux console's F1..F5.
int decode_linux_function(const unsigned char* bytes, size_t length, const Sequence& seq,
                          bool more_may_follow, KeyDecode* result) {
    size_t last = seq.at + 3;
    if (length <= last) return more_may_follow ? DECODE_NEED_MORE : done(result, length);
    unsigned char c = bytes[last];
    if (!is_final(c)) return done(result, last);
    const KeyRow* row = row_by(&KeyRow::linux_final, c);
    if (row == nullptr) return done(result, last + 1);
    return extended_key(result, last + 1, key_row_scan(*row, seq.modifiers));
}

// What ESC and the introducer at seq.at are when no sequence follows them:
// after an Esc of the same read, that Esc alone (the rest is read again);
// otherwise Alt with the introducer's key when the two came together, two
// keys when they did not.
int no_sequence(const unsigned char* bytes, const Sequence& seq, KeyDecode* result) {
    if (seq.at > 0) return one_key(result, 1, KEY_ESC);
    return seq.introducer_alt ? alt_key(result, 2, bytes[1]) : one_key(result, 1, KEY_ESC);
}

// bytes[seq.at] is ESC, followed by '[' or 'O'.
int decode_sequence(const unsigned char* bytes, size_t length, const Sequence& seq,
                    bool more_may_follow, KeyDecode* result) {
    size_t start = seq.at + 2;  // just past the introducer
    bool csi = bytes[seq.at + 1] == '[';
    if (csi && length > start && bytes[start] == '[')
        return decode_linux_function(bytes, length, seq, more_may_follow, result);
    bool intermediates = false;
    for (size_t i = start; i < length; ++i) {
        if (i >= KEY_SEQUENCE_MAX) return done(result, i);
        unsigned char c = bytes[i];
        if (is_parameter(c) && !intermediates && (csi || is_digit(c) || c == ';')) continue;
        // rxvt ends its Shift forms with '$', a byte that elsewhere comes
        // before the final one.
        if (c == '$' && csi && !intermediates && i > start)
            return finish_csi(bytes, seq, i, result);
        if (is_intermediate(c) && csi) {
            intermediates = true;
            continue;
        }
        if (is_final(c)) {
            if (intermediates) return done(result, i + 1);
            return csi ? finish_csi(bytes, seq, i, result) : finish_ss3(bytes, seq, i, result);
        }
        // Not part of a sequence. Right after the introducer it means there
        // was none; further on, the broken sequence so far is dropped.
        if (i == start) return no_sequence(bytes, seq, result);
        return done(result, i);
    }
    if (length >= KEY_SEQUENCE_MAX) return done(result, length);
    if (more_may_follow) return DECODE_NEED_MORE;
    // Nothing more came: a sequence cut short after its introducer is none;
    // a longer fragment is dropped.
    if (length == start) return no_sequence(bytes, seq, result);
    return done(result, length);
}

bool is_introducer(unsigned char c) { return c == '[' || c == 'O'; }

}  // namespace

int key_decode(const unsigned char* bytes, size_t length, size_t together, bool more_may_follow,
               KeyDecode* result) {
    *result = KeyDecode{0, 0, {0, 0}};
    if (length == 0) return DECODE_NEED_MORE;
    unsigned char c = bytes[0];
    if (c != KEY_ESC) {
        if (c == KEY_DEL) return one_key(result, 1, KEY_BACKSPACE);
        if (c == '\n') return one_key(result, 1, KEY_ENTER);
        // A terminal in newline mode sends CR LF for Enter.
        if (c == '\r')
            return one_key(result, together >= 2 && length >= 2 && bytes[1] == '\n' ? 2 : 1,
                           KEY_ENTER);
        // A NUL (Ctrl-Space) would pose as the 00h of an extended key.
        if (c == KEY_EXTENDED) return done(result, 1);
        return one_key(result, 1, c);
    }
    if (length == 1) return more_may_follow ? DECODE_NEED_MORE : one_key(result, 1, KEY_ESC);
    bool alt = together >= 2;
    unsigned char next = bytes[1];
    if (next == KEY_ESC) {
        // Esc before a key sequence of the same read is that key with Alt;
        // before anything else, or with nothing after it in the read, the
        // Esc is itself.
        if (together >= 3 && length >= 3 && is_introducer(bytes[2]))
            return decode_sequence(bytes, length, Sequence{1, MOD_ALT, true}, more_may_follow,
                                   result);
        return one_key(result, 1, KEY_ESC);
    }
    if (is_introducer(next))
        return decode_sequence(bytes, length, Sequence{0, 0, alt}, more_may_follow, result);
    if (!alt) return one_key(result, 1, KEY_ESC);
    // Alt+Enter from a terminal in newline mode.
    if (next == '\r' && together >= 3 && length >= 3 && bytes[2] == '\n')
        return alt_key(result, 3, next);
    return alt_key(result, 2, next);
}
