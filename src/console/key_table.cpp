/*
 * Maps keys to DOS scan codes through constant tables and two lookups. key_row_scan takes a row
 * the caller has already found and picks one of its four codes by modifier, while alt_scan_code
 * starts from a plain byte and needs no row. In both, NO_CODE (zero) means there is no such code.
 * The tests build the README and manual page tables from KEY_ROWS in row order, so adding, moving
 * or renaming a row means changing both documents too.
 */
#include "console/key_table.h"

#include "console/key_codes.h"

// clang-format off
const KeyRow KEY_ROWS[] = {
    // name        finals tilde     shift rxvt linux plain           shift ctrl  alt
    {"Up",         "A",   {0, 0},   0,    'a', 0,    SCAN_UP,        0,    0x8D, 0x98},
    {"Down",       "B",   {0, 0},   0,    'b', 0,    SCAN_DOWN,      0,    0x91, 0xA0},
    {"Right",      "C",   {0, 0},   0,    'c', 0,    SCAN_RIGHT,     0,    0x74, 0x9D},
    {"Left",       "D",   {0, 0},   0,    'd', 0,    SCAN_LEFT,      0,    0x73, 0x9B},
    {"Home",       "H",   {1, 7},   0,    0,   0,    SCAN_HOME,      0,    0x77, 0x97},
    {"End",        "F",   {4, 8},   0,    0,   0,    SCAN_END,       0,    0x75, 0x9F},
    {"PgUp",       "",    {5, 0},   0,    0,   0,    SCAN_PGUP,      0,    0x84, 0x99},
    {"PgDn",       "",    {6, 0},   0,    0,   0,    SCAN_PGDN,      0,    0x76, 0xA1},
    {"Insert",     "",    {2, 0},   0,    0,   0,    SCAN_INSERT,    0,    0x92, 0xA2},
    {"Delete",     "",    {3, 0},   0,    0,   0,    SCAN_DELETE,    0,    0x93, 0xA3},
    {"Keypad 5",   "EG",  {0, 0},   0,    0,   0,    SCAN_KEYPAD_5,  0,    0x8F, 0},
    {"F1",         "P",   {11, 0},  25,   0,   'A',  SCAN_F1,        0x54, 0x5E, 0x68},
    {"F2",         "Q",   {12, 0},  26,   0,   'B',  SCAN_F1 + 1,    0x55, 0x5F, 0x69},
    {"F3",         "R",   {13, 0},  28,   0,   'C',  SCAN_F1 + 2,    0x56, 0x60, 0x6A},
    {"F4",         "S",   {14, 0},  29,   0,   'D',  SCAN_F1 + 3,    0x57, 0x61, 0x6B},
    {"F5",         "",    {15, 0},  31,   0,   'E',  SCAN_F1 + 4,    0x58, 0x62, 0x6C},
    {"F6",         "",    {17, 0},  32,   0,   0,    SCAN_F1 + 5,    0x59, 0x63, 0x6D},
    {"F7",         "",    {18, 0},  33,   0,   0,    SCAN_F1 + 6,    0x5A, 0x64, 0x6E},
    {"F8",         "",    {19, 0},  34,   0,   0,    SCAN_F1 + 7,    0x5B, 0x65, 0x6F},
    {"F9",         "",    {20, 0},  0,    0,   0,    SCAN_F1 + 8,    0x5C, 0x66, 0x70},
    {"F10",        "",    {21, 0},  0,    0,   0,    SCAN_F1 + 9,    0x5D, 0x67, 0x71},
    {"F11",        "",    {23, 0},  0,    0,   0,    SCAN_F11,       0x87, 0x89, 0x8B},
    {"F12",        "",    {24, 0},  0,    0,   0,    SCAN_F12,       0x88, 0x8A, 0x8C},
    {"Shift+Tab",  "Z",   {0, 0},   0,    0,   0,    SCAN_SHIFT_TAB, 0,    0,    0},
};
// clang-format on
const size_t KEY_ROW_COUNT = sizeof KEY_ROWS / sizeof KEY_ROWS[0];

// clang-format off
const KeypadRow KEYPAD_ROWS[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'},  {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'},  {'w', '7'}, {'x', '8'}, {'y', '9'},
};
// clang-format on
const size_t KEYPAD_ROW_COUNT = sizeof KEYPAD_ROWS / sizeof KEYPAD_ROWS[0];

namespace {

// The three letter rows of the PC keyboard and their first scan codes.
struct LetterRow {
    // In keyboard order from left to right, because a letter's position is added to first.
    const char* letters;
    unsigned char first;
};
const LetterRow LETTER_ROWS[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

}  // namespace

// Letters are found by position in their row: 'S' folds to 's', index 1 in the second row, giving
// 1Eh + 1 = 1Fh. Digits and the remaining keys are handled after the rows.
unsigned char alt_scan_code(unsigned char byte) {
    unsigned char c =
        byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    for (const LetterRow& row : LETTER_ROWS)
        for (int i = 0; row.letters[i] != '\0'; ++i)
            if (static_cast<unsigned char>(row.letters[i]) == c)
                return static_cast<unsigned char>(row.first + i);
    // '1' gives 78h and '9' gives 80h. '0' follows '9' in the codes, not '1', so it has its own
    // case below.
    if (c >= '1' && c <= '9') return static_cast<unsigned char>(0x78 + (c - '1'));
    switch (c) {
        case '0': return 0x81;
        case '-': return 0x82;
        case '=': return 0x83;
        case KEY_BACKSPACE:
        case KEY_DEL: return 0x0E;  // Backspace
        case KEY_ENTER:
        case '\n': return 0x1C;  // Enter
        default: return NO_CODE;
    }
}

// A modifier whose column is empty falls through to the next one held: Keypad 5 with Alt and Ctrl
// has no Alt code and gives 8Fh, and Up with Shift alone ends at its plain 48h.
unsigned char key_row_scan(const KeyRow& row, int modifiers) {
    if ((modifiers & (MOD_ALT | MOD_META)) != 0 && row.alt != NO_CODE) return row.alt;
    if ((modifiers & MOD_CTRL) != 0 && row.ctrl != NO_CODE) return row.ctrl;
    if ((modifiers & MOD_SHIFT) != 0 && row.shift != NO_CODE) return row.shift;
    return row.plain;
}
