// The one table of the keys a terminal sends as sequences, and of the Alt
// keys, with the DOS codes each gives: the scan code that follows 00h, plain
// and with Shift, Ctrl or Alt. The decoder looks keys up here; the README's
// key table is made from it.
#pragma once

#include <cstddef>

constexpr unsigned char NO_CODE = 0x00;

// Scan codes of the plain extended keys, as DOS delivers them after 00h.
constexpr unsigned char SCAN_SHIFT_TAB = 0x0F;
constexpr unsigned char SCAN_F1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr unsigned char SCAN_HOME = 0x47;
constexpr unsigned char SCAN_UP = 0x48;
constexpr unsigned char SCAN_PGUP = 0x49;
constexpr unsigned char SCAN_LEFT = 0x4B;
constexpr unsigned char SCAN_KEYPAD_5 = 0x4C;
constexpr unsigned char SCAN_RIGHT = 0x4D;
constexpr unsigned char SCAN_END = 0x4F;
constexpr unsigned char SCAN_DOWN = 0x50;
constexpr unsigned char SCAN_PGDN = 0x51;
constexpr unsigned char SCAN_INSERT = 0x52;
constexpr unsigned char SCAN_DELETE = 0x53;
constexpr unsigned char SCAN_F11 = 0x85;
constexpr unsigned char SCAN_F12 = 0x86;

struct KeyRow {
    const char* name;                       // as the README names the key
    const char* finals;                     // final bytes of ESC [ x and ESC O x ("" none)
    unsigned char tilde[2];                 // numbers n of ESC [ n ~ (0 none)
    unsigned char shift_tilde;              // a number that means the key with Shift
    char rxvt_final;                        // ESC [ x with Shift, ESC O x with Ctrl (0 none)
    char linux_final;                       // ESC [ [ x (0 none)
    unsigned char plain, shift, ctrl, alt;  // scan codes; NO_CODE where the PC has none
};

extern const KeyRow KEY_ROWS[];
extern const size_t KEY_ROW_COUNT;

// Keys of the keypad in application mode: ESC O x gives the character
// printed on the key.
struct KeypadRow {
    char final;
    char key;
};
extern const KeypadRow KEYPAD_ROWS[];
extern const size_t KEYPAD_ROW_COUNT;

// Scan codes of Alt with a plain key, as the byte the key sends (letters in
// either case). NO_CODE for a byte whose key has none.
unsigned char alt_scan_code(unsigned char byte);

// Modifier flags, as xterm counts them in its "1 + flags" parameter (Meta
// is taken for Alt).
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_META = 8;

// The scan code for a key with modifiers: Alt before Ctrl before Shift, as
// the PC keyboard handler checks them, and the plain code where the PC
// keyboard has none of its own.
unsigned char key_row_scan(const KeyRow& row, int modifiers);
