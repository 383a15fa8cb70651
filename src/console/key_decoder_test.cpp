// The key decoder over a table of terminal byte sequences.
#include "console/key_decoder.h"
#include "console/key_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// An aggregate, so each row of the table below is brace-initialised in this field order; moving or
// inserting a field shifts the meaning of the rows. The rows run with together at its default of
// 1, so an Esc in front of an ordinary key is expected to come out as a key of its own here.
struct DecodeCase {
    const char* name;
    std::string bytes;  // each byte a read of its own, unless together says
    // False stands for the short wait having run out or the input having ended. The same bytes can
    // then give another answer: a lone Esc waits when this is true and is the Esc key when it is
    // false.
    bool more;          // whether more bytes may still arrive
    int status;
    // Bytes taken from the front, which may be fewer than were given: "\x1b[Ax" takes 3 and leaves
    // the x for the next call. Rows that expect DECODE_NEED_MORE hold 0, because key_decode zeroes
    // its result before it looks at the input.
    size_t consumed;
    // A std::string rather than a C string, since an extended key starts with a zero byte and must
    // still compare over both of its codes.
    std::string keys;  // the key codes produced
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. A failing case is then shown by its name instead of a dump of its fields.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The explicit length of 1 is what keeps the zero byte: built from "\0" alone the string would be
// empty and the result only the scan code. ext(0x8D) gives the two bytes 00 8D, the form keys_of
// produces for an extended key.
std::string ext(unsigned char scan) { return std::string("\0", 1) + static_cast<char>(scan); }

// The expected keys where nothing comes out, either because the sequence is swallowed or because
// more bytes are needed. It has to stay above the tables: objects in one source file are
// constructed in the order they are defined, and the rows copy it.
const std::string NONE;

// Copies the input into a buffer of exactly its size, so a read past the end
// shows under the sanitizer build. together: bytes at the front that came in
// one read (1: every byte on its own).
int decode(const std::string& bytes, bool more, KeyDecode* result, size_t together = 1) {
    // A std::string keeps a terminating zero after its last byte, so a decoder reading one byte
    // too far in it would go unnoticed. The vector has no such spare byte.
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    // key_decode asks for at least 1 only when there are bytes at all; with none, no byte can have
    // come in the first read.
    if (bytes.empty()) together = 0;
    // The null pointer for empty input also checks that key_decode answers on the length before it
    // touches the bytes.
    return key_decode(bytes.empty() ? nullptr : copy.data(), copy.size(), together, more, result);
}

// Turns a result into the form of the tables' keys column. Only the first count codes are taken,
// so the unused entries, which key_decode leaves at zero, do not appear as extra zero bytes: count
// 0 gives an empty string, and the keypad's plus gives "+" alone.
std::string keys_of(const KeyDecode& d) {
    std::string s;
    // The cast is the one ext uses, so scan codes above 7Fh compare equal whether char is signed
    // or not. Appending a char also keeps the leading zero of an extended key.
    for (int i = 0; i < d.count; ++i) s += static_cast<char>(d.keys[i]);
    return s;
}

// clang-format off
const DecodeCase CASES[] = {
    // Plain bytes.
    {"Printable", "a", true, DECODE_DONE, 1, "a"},
    {"OnlyFirstOfSeveral", "ab", true, DECODE_DONE, 1, "a"},
    {"CarriageReturnIsEnter", "\r", true, DECODE_DONE, 1, "\r"},
    {"LineFeedIsEnter", "\n", true, DECODE_DONE, 1, "\r"},
    {"DelIsBackspace", "\x7f", true, DECODE_DONE, 1, "\b"},
    {"CtrlHIsBackspace", "\b", true, DECODE_DONE, 1, "\b"},
    {"CtrlCIsAKey", "\x03", true, DECODE_DONE, 1, "\x03"},
    {"CtrlSIsAKey", "\x13", true, DECODE_DONE, 1, "\x13"},
    {"NulGivesNoKey", std::string("\0a", 2), true, DECODE_DONE, 1, NONE},
    {"HighByteAsItIs", "\xc3\xa9", true, DECODE_DONE, 1, "\xc3"},
    {"EmptyNeedsMore", "", true, DECODE_NEED_MORE, 0, NONE},
    {"EmptyAtEndNeedsMore", "", false, DECODE_NEED_MORE, 0, NONE},
    // Esc on its own and Esc before other keys.
    {"LoneEscWaits", "\x1b", true, DECODE_NEED_MORE, 0, NONE},
    {"LoneEscAfterWait", "\x1b", false, DECODE_DONE, 1, "\x1b"},
    {"EscThenLetter", "\x1bx", true, DECODE_DONE, 1, "\x1b"},
    {"EscThenEsc", "\x1b\x1b", true, DECODE_DONE, 1, "\x1b"},
    {"EscThenEnter", "\x1b\r", true, DECODE_DONE, 1, "\x1b"},
    {"EscBracketWaits", "\x1b[", true, DECODE_NEED_MORE, 0, NONE},
    {"EscBracketAfterWait", "\x1b[", false, DECODE_DONE, 1, "\x1b"},
    {"EscOAfterWait", "\x1bO", false, DECODE_DONE, 1, "\x1b"},
    {"EscBracketThenEnter", "\x1b[\r", true, DECODE_DONE, 1, "\x1b"},
    {"EscOThenEsc", "\x1bO\x1b", true, DECODE_DONE, 1, "\x1b"},
    // Cursor keys, normal and application mode, with modifiers.
    {"Up", "\x1b[A", true, DECODE_DONE, 3, ext(SCAN_UP)},
    {"Down", "\x1b[B", true, DECODE_DONE, 3, ext(SCAN_DOWN)},
    {"Right", "\x1b[C", true, DECODE_DONE, 3, ext(SCAN_RIGHT)},
    {"Left", "\x1b[D", true, DECODE_DONE, 3, ext(SCAN_LEFT)},
    {"UpApplication", "\x1bOA", true, DECODE_DONE, 3, ext(SCAN_UP)},
    {"LeftApplication", "\x1bOD", true, DECODE_DONE, 3, ext(SCAN_LEFT)},
    {"CtrlUp", "\x1b[1;5A", true, DECODE_DONE, 6, ext(0x8D)},
    {"ShiftRight", "\x1b[1;2C", true, DECODE_DONE, 6, ext(SCAN_RIGHT)},
    {"ModifiedApplicationForm", "\x1bO5D", true, DECODE_DONE, 4, ext(0x73)},
    {"UpFollowedByKey", "\x1b[Ax", true, DECODE_DONE, 3, ext(SCAN_UP)},
    {"CountOtherThanOneIsUnknown", "\x1b[2A", true, DECODE_DONE, 4, NONE},
    // Home and End in every form.
    {"HomeCsi", "\x1b[H", true, DECODE_DONE, 3, ext(SCAN_HOME)},
    {"EndCsi", "\x1b[F", true, DECODE_DONE, 3, ext(SCAN_END)},
    {"HomeSs3", "\x1bOH", true, DECODE_DONE, 3, ext(SCAN_HOME)},
    {"EndSs3", "\x1bOF", true, DECODE_DONE, 3, ext(SCAN_END)},
    {"Home1Tilde", "\x1b[1~", true, DECODE_DONE, 4, ext(SCAN_HOME)},
    {"Home7Tilde", "\x1b[7~", true, DECODE_DONE, 4, ext(SCAN_HOME)},
    {"End4Tilde", "\x1b[4~", true, DECODE_DONE, 4, ext(SCAN_END)},
    {"End8Tilde", "\x1b[8~", true, DECODE_DONE, 4, ext(SCAN_END)},
    {"CtrlHome", "\x1b[1;5H", true, DECODE_DONE, 6, ext(0x77)},
    // The editing block.
    {"Insert", "\x1b[2~", true, DECODE_DONE, 4, ext(SCAN_INSERT)},
    {"Delete", "\x1b[3~", true, DECODE_DONE, 4, ext(SCAN_DELETE)},
    {"ShiftDelete", "\x1b[3;2~", true, DECODE_DONE, 6, ext(SCAN_DELETE)},
    {"PageUp", "\x1b[5~", true, DECODE_DONE, 4, ext(SCAN_PGUP)},
    {"PageDown", "\x1b[6~", true, DECODE_DONE, 4, ext(SCAN_PGDN)},
    // Function keys.
    {"F1Ss3", "\x1bOP", true, DECODE_DONE, 3, ext(0x3B)},
    {"F2Ss3", "\x1bOQ", true, DECODE_DONE, 3, ext(0x3C)},
    {"F3Ss3", "\x1bOR", true, DECODE_DONE, 3, ext(0x3D)},
    {"F4Ss3", "\x1bOS", true, DECODE_DONE, 3, ext(0x3E)},
    {"ShiftF1Csi", "\x1b[1;2P", true, DECODE_DONE, 6, ext(0x54)},
    {"F1Tilde", "\x1b[11~", true, DECODE_DONE, 5, ext(0x3B)},
    {"F5Tilde", "\x1b[15~", true, DECODE_DONE, 5, ext(0x3F)},
    {"F6Tilde", "\x1b[17~", true, DECODE_DONE, 5, ext(0x40)},
    {"F10Tilde", "\x1b[21~", true, DECODE_DONE, 5, ext(0x44)},
    {"F11Tilde", "\x1b[23~", true, DECODE_DONE, 5, ext(SCAN_F11)},
    {"F12Tilde", "\x1b[24~", true, DECODE_DONE, 5, ext(SCAN_F12)},
    {"CtrlF5", "\x1b[15;5~", true, DECODE_DONE, 7, ext(0x62)},
    {"LinuxF1", "\x1b[[A", true, DECODE_DONE, 4, ext(0x3B)},
    {"LinuxF5", "\x1b[[E", true, DECODE_DONE, 4, ext(0x3F)},
    {"LinuxUnknownFunction", "\x1b[[Z", true, DECODE_DONE, 4, NONE},
    {"LinuxPrefixWaits", "\x1b[[", true, DECODE_NEED_MORE, 0, NONE},
    {"LinuxPrefixCutShort", "\x1b[[", false, DECODE_DONE, 3, NONE},
    // Modifier keys in xterm's form give the PC keyboard's own codes.
    {"CtrlF1", "\x1b[1;5P", true, DECODE_DONE, 6, ext(0x5E)},
    {"AltF1", "\x1b[1;3P", true, DECODE_DONE, 6, ext(0x68)},
    {"ShiftF3IsNoCursorReport", "\x1b[1;2R", true, DECODE_DONE, 6, ext(0x56)},
    {"ShiftF5", "\x1b[15;2~", true, DECODE_DONE, 7, ext(0x58)},
    {"AltF10", "\x1b[21;3~", true, DECODE_DONE, 7, ext(0x71)},
    {"ShiftF11", "\x1b[23;2~", true, DECODE_DONE, 7, ext(0x87)},
    {"ShiftF12", "\x1b[24;2~", true, DECODE_DONE, 7, ext(0x88)},
    {"CtrlF11", "\x1b[23;5~", true, DECODE_DONE, 7, ext(0x89)},
    {"CtrlF12", "\x1b[24;5~", true, DECODE_DONE, 7, ext(0x8A)},
    {"AltF11", "\x1b[23;3~", true, DECODE_DONE, 7, ext(0x8B)},
    {"AltF12", "\x1b[24;3~", true, DECODE_DONE, 7, ext(0x8C)},
    {"CtrlLeft", "\x1b[1;5D", true, DECODE_DONE, 6, ext(0x73)},
    {"CtrlRight", "\x1b[1;5C", true, DECODE_DONE, 6, ext(0x74)},
    {"CtrlEnd", "\x1b[1;5F", true, DECODE_DONE, 6, ext(0x75)},
    {"CtrlPageDown", "\x1b[6;5~", true, DECODE_DONE, 6, ext(0x76)},
    {"CtrlPageUp", "\x1b[5;5~", true, DECODE_DONE, 6, ext(0x84)},
    {"CtrlDown", "\x1b[1;5B", true, DECODE_DONE, 6, ext(0x91)},
    {"CtrlInsert", "\x1b[2;5~", true, DECODE_DONE, 6, ext(0x92)},
    {"CtrlDelete", "\x1b[3;5~", true, DECODE_DONE, 6, ext(0x93)},
    {"AltHome", "\x1b[1;3H", true, DECODE_DONE, 6, ext(0x97)},
    {"AltUp", "\x1b[1;3A", true, DECODE_DONE, 6, ext(0x98)},
    {"AltPageUp", "\x1b[5;3~", true, DECODE_DONE, 6, ext(0x99)},
    {"AltLeft", "\x1b[1;3D", true, DECODE_DONE, 6, ext(0x9B)},
    {"AltRight", "\x1b[1;3C", true, DECODE_DONE, 6, ext(0x9D)},
    {"AltEnd", "\x1b[1;3F", true, DECODE_DONE, 6, ext(0x9F)},
    {"AltDown", "\x1b[1;3B", true, DECODE_DONE, 6, ext(0xA0)},
    {"AltPageDown", "\x1b[6;3~", true, DECODE_DONE, 6, ext(0xA1)},
    {"AltInsert", "\x1b[2;3~", true, DECODE_DONE, 6, ext(0xA2)},
    {"AltDelete", "\x1b[3;3~", true, DECODE_DONE, 6, ext(0xA3)},
    {"AltBeforeCtrl", "\x1b[1;7A", true, DECODE_DONE, 6, ext(0x98)},
    {"CtrlBeforeShift", "\x1b[1;6P", true, DECODE_DONE, 6, ext(0x5E)},
    {"MetaAsAlt", "\x1b[1;9A", true, DECODE_DONE, 6, ext(0x98)},
    {"ShiftWithoutCodeIsPlain", "\x1b[1;2A", true, DECODE_DONE, 6, ext(SCAN_UP)},
    {"AltOldApplicationForm", "\x1bO3P", true, DECODE_DONE, 4, ext(0x68)},
    {"BackTab", "\x1b[Z", true, DECODE_DONE, 3, ext(0x0F)},
    {"KeypadFive", "\x1b[E", true, DECODE_DONE, 3, ext(0x4C)},
    {"KeypadFiveSs3", "\x1bOE", true, DECODE_DONE, 3, ext(0x4C)},
    {"KeypadFiveLinux", "\x1b[G", true, DECODE_DONE, 3, ext(0x4C)},
    {"CtrlKeypadFive", "\x1b[1;5E", true, DECODE_DONE, 6, ext(0x8F)},
    // rxvt's modifier forms.
    {"RxvtShiftUp", "\x1b[a", true, DECODE_DONE, 3, ext(SCAN_UP)},
    {"RxvtShiftLeft", "\x1b[d", true, DECODE_DONE, 3, ext(SCAN_LEFT)},
    {"RxvtCtrlUp", "\x1bOa", true, DECODE_DONE, 3, ext(0x8D)},
    {"RxvtCtrlDown", "\x1bOb", true, DECODE_DONE, 3, ext(0x91)},
    {"RxvtCtrlRight", "\x1bOc", true, DECODE_DONE, 3, ext(0x74)},
    {"RxvtCtrlLeft", "\x1bOd", true, DECODE_DONE, 3, ext(0x73)},
    {"RxvtShiftInsert", "\x1b[2$", true, DECODE_DONE, 4, ext(SCAN_INSERT)},
    {"RxvtShiftDelete", "\x1b[3$", true, DECODE_DONE, 4, ext(SCAN_DELETE)},
    {"RxvtCtrlHome", "\x1b[7^", true, DECODE_DONE, 4, ext(0x77)},
    {"RxvtCtrlEnd", "\x1b[8^", true, DECODE_DONE, 4, ext(0x75)},
    {"RxvtCtrlF1", "\x1b[11^", true, DECODE_DONE, 5, ext(0x5E)},
    {"RxvtCtrlF5", "\x1b[15^", true, DECODE_DONE, 5, ext(0x62)},
    {"RxvtShiftF11", "\x1b[23$", true, DECODE_DONE, 5, ext(0x87)},
    {"RxvtCtrlF12", "\x1b[24^", true, DECODE_DONE, 5, ext(0x8A)},
    {"RxvtCtrlShiftF1", "\x1b[11@", true, DECODE_DONE, 5, ext(0x5E)},
    // The Linux console's Shift-F1 to Shift-F8.
    {"LinuxShiftF1", "\x1b[25~", true, DECODE_DONE, 5, ext(0x54)},
    {"LinuxShiftF2", "\x1b[26~", true, DECODE_DONE, 5, ext(0x55)},
    {"LinuxShiftF3", "\x1b[28~", true, DECODE_DONE, 5, ext(0x56)},
    {"LinuxShiftF4", "\x1b[29~", true, DECODE_DONE, 5, ext(0x57)},
    {"LinuxShiftF5", "\x1b[31~", true, DECODE_DONE, 5, ext(0x58)},
    {"LinuxShiftF6", "\x1b[32~", true, DECODE_DONE, 5, ext(0x59)},
    {"LinuxShiftF7", "\x1b[33~", true, DECODE_DONE, 5, ext(0x5A)},
    {"LinuxShiftF8", "\x1b[34~", true, DECODE_DONE, 5, ext(0x5B)},
    // The keypad in application mode gives the keys printed on it.
    {"KeypadEnter", "\x1bOM", true, DECODE_DONE, 3, "\r"},
    {"Keypad0", "\x1bOp", true, DECODE_DONE, 3, "0"},
    {"Keypad9", "\x1bOy", true, DECODE_DONE, 3, "9"},
    {"KeypadTimes", "\x1bOj", true, DECODE_DONE, 3, "*"},
    {"KeypadPlus", "\x1bOk", true, DECODE_DONE, 3, "+"},
    {"KeypadComma", "\x1bOl", true, DECODE_DONE, 3, ","},
    {"KeypadMinus", "\x1bOm", true, DECODE_DONE, 3, "-"},
    {"KeypadPoint", "\x1bOn", true, DECODE_DONE, 3, "."},
    {"KeypadSlash", "\x1bOo", true, DECODE_DONE, 3, "/"},
    {"KeypadEquals", "\x1bOX", true, DECODE_DONE, 3, "="},
    // Sequences that name no key we know are swallowed whole.
    {"GapInTildeNumbers", "\x1b[16~", true, DECODE_DONE, 5, NONE},
    {"TildeWithoutNumber", "\x1b[~", true, DECODE_DONE, 3, NONE},
    {"ZeroTildeIsNoKey", "\x1b[0~", true, DECODE_DONE, 4, NONE},
    {"PrivateMarker", "\x1b[?1;2c", true, DECODE_DONE, 7, NONE},
    {"Intermediate", "\x1b[1 q", true, DECODE_DONE, 5, NONE},
    {"UnknownSs3", "\x1bOz", true, DECODE_DONE, 3, NONE},
    {"LargeNumber", "\x1b[99999999999~", true, DECODE_DONE, 14, NONE},
    // 2^32 + 2 and 2^32 + 5: numbers that wrapped would be Insert and Ctrl;
    // a modifier out of range is none.
    {"NumberPastTwoToThe32", "\x1b[4294967298~", true, DECODE_DONE, 13, NONE},
    {"ModifierPastTwoToThe32", "\x1b[1;4294967301A", true, DECODE_DONE, 15, ext(SCAN_UP)},
    {"UnknownThenKey", "\x1b[99~a", true, DECODE_DONE, 5, NONE},
    // Broken and unfinished sequences.
    {"ModifiedWaits", "\x1b[1;5", true, DECODE_NEED_MORE, 0, NONE},
    {"CutShortIsDropped", "\x1b[1;5", false, DECODE_DONE, 5, NONE},
    {"BrokenByControlByte", "\x1b[1\r", true, DECODE_DONE, 3, NONE},
    {"BrokenByEsc", "\x1b[1;\x1b[A", true, DECODE_DONE, 4, NONE},
    {"TooLongIsDropped", "\x1b[" + std::string(40, '1') + "~", true, DECODE_DONE,
     KEY_SEQUENCE_MAX, NONE},
    {"LongestStillWaitingDecides", "\x1b[" + std::string(KEY_SEQUENCE_MAX - 2, '1'), true,
     DECODE_DONE, KEY_SEQUENCE_MAX, NONE},
};
// clang-format on

class Decode : public testing::TestWithParam<DecodeCase> {};

// Runs once for each row of CASES. For CtrlUp, "\x1b[1;5A", the numbers are 1 and 5, the 5 becomes
// modifier flags 4, the final A picks the Up row, and the answer is 00 8D with all 6 bytes
// consumed.
TEST_P(Decode, ConsumesAndProduces) {
    const DecodeCase& c = GetParam();
    KeyDecode d{};
    // These are EXPECT and not ASSERT, so a wrong status still lets the consumed count and the
    // keys be reported, which together tell how the bytes were split.
    EXPECT_EQ(decode(c.bytes, c.more, &d), c.status);
    EXPECT_EQ(d.consumed, c.consumed);
    EXPECT_EQ(keys_of(d), c.keys);
}

// ValuesIn copies the rows, so this has to come after the table is defined. A new row becomes a
// test of its own without further code.
INSTANTIATE_TEST_SUITE_P(Sequences, Decode, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<DecodeCase>& case_info) {
                             // The row's name becomes the last part of the test's name. googletest
                             // accepts only letters, digits and underscores there and refuses
                             // duplicates, so a row's name must be one unique word within its
                             // table.
                             return std::string(case_info.param.name);
                         });

// A key sequence that arrives in pieces is waited for, whatever the split.
TEST(KeyDecode, EveryPrefixOfAKeySequenceWaits) {
    // Reuses the table instead of listing prefixes: a row added for an extended key is checked
    // here too, so its sequence must be one whose every shorter start is still open.
    for (const DecodeCase& c : CASES) {
        // Keeps the rows that end in an extended key, a zero byte and a scan code. Plain keys,
        // swallowed sequences and the keypad's printed characters are passed over.
        if (c.status != DECODE_DONE || c.keys.size() != 2 || c.keys[0] != '\0') continue;
        // The bound is the key's own length, not that of the row's bytes. "\x1b[Ax" has 4 bytes
        // but its key ends after 3, so a cut at 3 is a whole key and would not wait; only cuts at
        // 1 and 2 are tried.
        for (size_t n = 1; n < c.consumed; ++n) {
            KeyDecode d{};
            // For "\x1b[1;5A" the cuts run from the Esc alone to "\x1b[1;5". Settling on any of
            // them would turn a slowly arriving Ctrl-Up into an Esc or lose its first bytes, with
            // the rest then read as typed characters.
            EXPECT_EQ(decode(c.bytes.substr(0, n), true, &d), DECODE_NEED_MORE)
                << c.name << " cut after " << n;
        }
    }
}

// Whatever the first two bytes, the decoder settles once no more may come,
// uses at least one byte and no more than it was given.
TEST(KeyDecode, SettlesOnAnyTwoBytes) {
    // An int, because an unsigned char would wrap before reaching 256 and the loop would not end.
    // The two loops cover all 65536 pairs.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // The braces pick the constructor from a list of characters, so the string has two
            // bytes even when one or both are zero.
            std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            KeyDecode d{};
            // ASSERT ends the test at the first bad pair instead of reporting thousands. With more
            // set to false, DECODE_NEED_MORE is left for empty input only, and these inputs have
            // two bytes.
            ASSERT_EQ(decode(bytes, false, &d), DECODE_DONE) << a << " " << b;
            // A caller that drops the consumed bytes and decodes again would make no progress on a
            // result of 0.
            ASSERT_GE(d.consumed, 1u);
            ASSERT_LE(d.consumed, 2u);
            // keys has room for two codes, and a loop up to count, such as the one in keys_of,
            // would run past it on a larger value.
            ASSERT_LE(d.count, 2);
        }
    }
}

// Bytes that arrive in one read: Esc and a key are that key with Alt, as the
// PC keyboard BIOS gives it; CR LF is one Enter.
struct TogetherCase {
    const char* name;
    std::string bytes;
    // Counted from the front, and it may be less than the number of bytes. "\x1b\x1b[A" with 2 is
    // two Escs in one read and the rest in a later one, so the first Esc stands alone; with 4 the
    // same bytes would be Alt-Up.
    size_t together;
    // Matters even for bytes of one read: Esc and O together are Alt-O once nothing more can come,
    // but wait while more may, since they also begin a sequence.
    bool more;
    int status;
    // Includes a leading Esc that was taken as Alt, so Alt-Up as "\x1b\x1b[A" takes 4.
    // KEY_SEQUENCE_MAX counts that Esc as well: the 44 bytes of the overlong row are cut at 32 in
    // all, not at 32 after it.
    size_t consumed;
    // An empty value beside a consumed count above 0 means that the bytes were swallowed: Alt with
    // a semicolon takes both bytes and gives no key, not a semicolon.
    std::string keys;
};

// The overload for DecodeCase does not serve this type, so it needs one of its own to be shown by
// name.
void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TogetherCase TOGETHER_CASES[] = {
    {"AltQ", "\x1bq", 2, true, DECODE_DONE, 2, ext(0x10)},
    {"AltShiftQ", "\x1bQ", 2, true, DECODE_DONE, 2, ext(0x10)},
    {"AltShiftA", "\x1b" "A", 2, true, DECODE_DONE, 2, ext(0x1E)},
    {"AltShiftZ", "\x1bZ", 2, true, DECODE_DONE, 2, ext(0x2C)},
    {"AltP", "\x1bp", 2, true, DECODE_DONE, 2, ext(0x19)},
    {"AltA", "\x1b" "a", 2, true, DECODE_DONE, 2, ext(0x1E)},
    {"AltL", "\x1bl", 2, true, DECODE_DONE, 2, ext(0x26)},
    {"AltZ", "\x1bz", 2, true, DECODE_DONE, 2, ext(0x2C)},
    {"AltM", "\x1bm", 2, true, DECODE_DONE, 2, ext(0x32)},
    {"Alt1", "\x1b" "1", 2, true, DECODE_DONE, 2, ext(0x78)},
    {"Alt2", "\x1b" "2", 2, true, DECODE_DONE, 2, ext(0x79)},
    {"Alt9", "\x1b" "9", 2, true, DECODE_DONE, 2, ext(0x80)},
    {"Alt0", "\x1b" "0", 2, true, DECODE_DONE, 2, ext(0x81)},
    {"AltMinus", "\x1b-", 2, true, DECODE_DONE, 2, ext(0x82)},
    {"AltEquals", "\x1b=", 2, true, DECODE_DONE, 2, ext(0x83)},
    {"AltBackspaceDel", "\x1b\x7f", 2, true, DECODE_DONE, 2, ext(0x0E)},
    {"AltBackspaceCtrlH", "\x1b\b", 2, true, DECODE_DONE, 2, ext(0x0E)},
    {"AltEnter", "\x1b\r", 2, true, DECODE_DONE, 2, ext(0x1C)},
    {"AltEnterNewlineMode", "\x1b\r\n", 3, true, DECODE_DONE, 3, ext(0x1C)},
    {"AltWithoutCodeGivesNoKey", "\x1b;", 2, true, DECODE_DONE, 2, NONE},
    {"AltO", "\x1bO", 2, false, DECODE_DONE, 2, ext(0x18)},
    {"AltOMayStartASequence", "\x1bO", 2, true, DECODE_NEED_MORE, 0, NONE},
    {"AltBracketGivesNoKey", "\x1b[", 2, false, DECODE_DONE, 2, NONE},
    {"AltKeyThenMore", "\x1bxy", 3, true, DECODE_DONE, 2, ext(0x2D)},
    {"EscEscStaysTwoEscs", "\x1b\x1b", 2, true, DECODE_DONE, 1, "\x1b"},
    {"EscThenKeyInAnotherRead", "\x1bx", 1, true, DECODE_DONE, 1, "\x1b"},
    {"SequenceInOneRead", "\x1b[A", 3, true, DECODE_DONE, 3, ext(SCAN_UP)},
    // Esc before a whole key sequence: the key with Alt, or the plain key
    // where the PC keyboard has no Alt code for it; never Esc.
    {"AltShiftTabIsShiftTab", "\x1b\x1b[Z", 4, true, DECODE_DONE, 4, ext(0x0F)},
    {"AltKeypadFiveIsKeypadFive", "\x1b\x1b[E", 4, true, DECODE_DONE, 4, ext(0x4C)},
    {"AltKeypadPlusIsPlus", "\x1b\x1bOk", 4, true, DECODE_DONE, 4, "+"},
    {"AltBeforeCtrlWithEsc", "\x1b\x1b[1;5A", 7, true, DECODE_DONE, 7, ext(0x98)},
    {"AltRxvtShiftUp", "\x1b\x1b[a", 4, true, DECODE_DONE, 4, ext(0x98)},
    {"AltRxvtCtrlLeft", "\x1b\x1bOd", 4, true, DECODE_DONE, 4, ext(0x9B)},
    {"AltRxvtCtrlF1", "\x1b\x1b[11^", 6, true, DECODE_DONE, 6, ext(0x68)},
    {"AltRxvtShiftF12", "\x1b\x1b[24$", 6, true, DECODE_DONE, 6, ext(0x8C)},
    {"AltLinuxF5", "\x1b\x1b[[E", 5, true, DECODE_DONE, 5, ext(0x6C)},
    {"AltF1Application", "\x1b\x1bOP", 4, true, DECODE_DONE, 4, ext(0x68)},
    {"AltUpApplication", "\x1b\x1bOA", 4, true, DECODE_DONE, 4, ext(0x98)},
    {"AltUnknownSequenceSwallowed", "\x1b\x1b[16~", 6, true, DECODE_DONE, 6, NONE},
    {"AltZeroTildeIsNoKey", "\x1b\x1b[0~", 5, true, DECODE_DONE, 5, NONE},
    {"AltBrokenSequenceDropped", "\x1b\x1b[1\r", 5, true, DECODE_DONE, 4, NONE},
    {"AltTooLongIsDropped", "\x1b\x1b[" + std::string(40, '1') + "~", 44, true, DECODE_DONE,
     KEY_SEQUENCE_MAX, NONE},
    {"AltSequenceThenMore", "\x1b\x1b[Ax", 5, true, DECODE_DONE, 4, ext(0x98)},
    {"AltSequenceFinishedInALaterRead", "\x1b\x1b[1", 4, true, DECODE_NEED_MORE, 0, NONE},
    {"EscEscBracketCutShortIsEsc", "\x1b\x1b[", 3, false, DECODE_DONE, 1, "\x1b"},
    {"EscEscLinuxPrefixCutShort", "\x1b\x1b[[", 4, false, DECODE_DONE, 4, NONE},
    {"EscEscThenLetterIsEsc", "\x1b\x1bx", 3, true, DECODE_DONE, 1, "\x1b"},
    {"EscEscApartFromTheSequence", "\x1b\x1b[A", 2, true, DECODE_DONE, 1, "\x1b"},
    {"EscEscEscBeforeASequence", "\x1b\x1b\x1b[A", 5, true, DECODE_DONE, 1, "\x1b"},
    {"CrLfIsOneEnter", "\r\n", 2, true, DECODE_DONE, 2, "\r"},
    {"CrThenLfApartIsTwo", "\r\n", 1, true, DECODE_DONE, 1, "\r"},
    {"CrCrIsTwo", "\r\r", 2, true, DECODE_DONE, 1, "\r"},
};
// clang-format on

class Together : public testing::TestWithParam<TogetherCase> {};

// The same checks as for CASES, with the read boundary now part of the input. In "\x1b\x1b[1;5A"
// the sequence starts at index 1, the first Esc adds Alt to the Ctrl from the 5, and Alt wins: 00
// 98, with 7 bytes consumed.
TEST_P(Together, ConsumesAndProduces) {
    const TogetherCase& c = GetParam();
    KeyDecode d{};
    // together has to be passed on here. With decode's default of 1, "\x1bq" would be a lone Esc
    // with one byte consumed instead of Alt-Q.
    EXPECT_EQ(decode(c.bytes, c.more, &d, c.together), c.status);
    EXPECT_EQ(d.consumed, c.consumed);
    EXPECT_EQ(keys_of(d), c.keys);
}

// A separate fixture and instantiation, since a parameterized fixture has a single parameter type
// and these rows have one more field.
INSTANTIATE_TEST_SUITE_P(OneRead, Together, testing::ValuesIn(TOGETHER_CASES),
                         [](const testing::TestParamInfo<TogetherCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Every printable byte with Esc in one read gives its Alt code or nothing,
// and never Esc.
TEST(KeyDecode, EscWithAPrintableInOneReadIsNeverEsc) {
    // Stops before 7Fh, which is no printable character; Esc with that byte is Alt-Backspace and
    // has its own row above.
    for (int b = 0x20; b < 0x7F; ++b) {
        // These two may begin a sequence, so with more still to come they wait instead of
        // settling. The AltO and AltBracketGivesNoKey rows cover them once the wait is over.
        if (b == '[' || b == 'O') continue;
        std::string bytes{'\x1b', static_cast<char>(b)};
        KeyDecode d{};
        // Settles although more may follow: for the other printable bytes nothing that could
        // arrive later would change the answer, so Alt with a letter has no delay.
        ASSERT_EQ(decode(bytes, true, &d, 2), DECODE_DONE) << b;
        // Both bytes go even when the key has no Alt code. Leaving the second would make it appear
        // as if typed without Alt.
        EXPECT_EQ(d.consumed, 2u) << b;
        // Either nothing or 00h with a scan code. A count of 1 would mean that the Esc or the bare
        // character had come through.
        EXPECT_TRUE(d.count == 0 || (d.count == 2 && d.keys[0] == 0)) << b;
    }
}

// Alt with the cursor, editing and function keys, as each terminal sends
// it: xterm as a modifier parameter (its default modifyCursorKeys and
// modifyFunctionKeys), rxvt-unicode and PuTTY as Esc before the plain key's
// sequence (rxvt-unicode's meta8 off, its default: the key codes of its
// rxvt(7) page; PuTTY's left Alt, with its default "ESC [n~" function keys
// and standard Home and End).
struct EmulatorAltRow {
    // Used only to name the row in failure messages.
    const char* key;
    unsigned char alt;  // the scan code after 00h
    // The modifier parameter 3 is 1 plus the flag 2 for Alt, so these sequences start with a
    // single Esc and would decode the same if their bytes came in separate reads.
    const char* xterm;
    // Here Alt is only the Esc in front, so these and the next column's depend on arriving
    // together with the key's sequence.
    const char* urxvt;
    const char* putty;
};

// The columns differ by more than the Alt form: Home is H, 7~ and 1~, and End is F, 8~ and 4~. All
// three must lead to the same scan code, so a row also checks that the key table joins the
// variants.
const EmulatorAltRow EMULATOR_ALT_ROWS[] = {
    {"Up", 0x98, "\x1b[1;3A", "\x1b\x1b[A", "\x1b\x1b[A"},
    {"Down", 0xA0, "\x1b[1;3B", "\x1b\x1b[B", "\x1b\x1b[B"},
    {"Right", 0x9D, "\x1b[1;3C", "\x1b\x1b[C", "\x1b\x1b[C"},
    {"Left", 0x9B, "\x1b[1;3D", "\x1b\x1b[D", "\x1b\x1b[D"},
    {"Home", 0x97, "\x1b[1;3H", "\x1b\x1b[7~", "\x1b\x1b[1~"},
    {"End", 0x9F, "\x1b[1;3F", "\x1b\x1b[8~", "\x1b\x1b[4~"},
    {"PgUp", 0x99, "\x1b[5;3~", "\x1b\x1b[5~", "\x1b\x1b[5~"},
    {"PgDn", 0xA1, "\x1b[6;3~", "\x1b\x1b[6~", "\x1b\x1b[6~"},
    {"Insert", 0xA2, "\x1b[2;3~", "\x1b\x1b[2~", "\x1b\x1b[2~"},
    {"Delete", 0xA3, "\x1b[3;3~", "\x1b\x1b[3~", "\x1b\x1b[3~"},
    {"F1", 0x68, "\x1b[1;3P", "\x1b\x1b[11~", "\x1b\x1b[11~"},
    {"F2", 0x69, "\x1b[1;3Q", "\x1b\x1b[12~", "\x1b\x1b[12~"},
    {"F3", 0x6A, "\x1b[1;3R", "\x1b\x1b[13~", "\x1b\x1b[13~"},
    {"F4", 0x6B, "\x1b[1;3S", "\x1b\x1b[14~", "\x1b\x1b[14~"},
    {"F5", 0x6C, "\x1b[15;3~", "\x1b\x1b[15~", "\x1b\x1b[15~"},
    {"F6", 0x6D, "\x1b[17;3~", "\x1b\x1b[17~", "\x1b\x1b[17~"},
    {"F7", 0x6E, "\x1b[18;3~", "\x1b\x1b[18~", "\x1b\x1b[18~"},
    {"F8", 0x6F, "\x1b[19;3~", "\x1b\x1b[19~", "\x1b\x1b[19~"},
    {"F9", 0x70, "\x1b[20;3~", "\x1b\x1b[20~", "\x1b\x1b[20~"},
    {"F10", 0x71, "\x1b[21;3~", "\x1b\x1b[21~", "\x1b\x1b[21~"},
    {"F11", 0x8B, "\x1b[23;3~", "\x1b\x1b[23~", "\x1b\x1b[23~"},
    {"F12", 0x8C, "\x1b[24;3~", "\x1b\x1b[24~", "\x1b\x1b[24~"},
};

// Each terminal's Alt form, arriving in one read, is the key with Alt, and
// so is it with more typed after it in the same read.
TEST(KeyDecode, AltKeysOfEachEmulator) {
    for (const EmulatorAltRow& row : EMULATOR_ALT_ROWS) {
        for (const char* sent : {row.xterm, row.urxvt, row.putty}) {
            // Converting from a C string is enough here, since none of these sequences holds a
            // zero byte.
            std::string bytes = sent;
            KeyDecode d{};
            // The whole sequence counts as one read. For the Esc-prefixed forms at least the first
            // three bytes must, or the first Esc would be returned as a key by itself.
            EXPECT_EQ(decode(bytes, true, &d, bytes.size()), DECODE_DONE)
                << row.key << " " << sent + 1;
            // For "\x1b\x1b[7~" this is 5: the Alt prefix, the sequence's own Esc, the bracket,
            // the number and the final byte.
            EXPECT_EQ(d.consumed, bytes.size()) << row.key << " " << sent + 1;
            EXPECT_EQ(keys_of(d), ext(row.alt)) << row.key << " " << sent + 1;
            d = KeyDecode{};
            // The status is not looked at, because the consumed count below shows the same: a
            // result that asks for more bytes has it at 0. The read is one byte longer as the q
            // came with the rest.
            decode(bytes + "q", true, &d, bytes.size() + 1);
            // The q must be left for the next call. The final byte ends the key, however much more
            // the same read holds.
            EXPECT_EQ(d.consumed, bytes.size()) << row.key << " " << sent + 1 << " then q";
            EXPECT_EQ(keys_of(d), ext(row.alt)) << row.key << " " << sent + 1 << " then q";
        }
    }
}

// Cut anywhere in one read, an Esc-prefixed key waits for the rest, except
// where the read holds only the two Escs: those are two Escs at once.
TEST(KeyDecode, EscPrefixedKeyCutShortWaits) {
    for (const EmulatorAltRow& row : EMULATOR_ALT_ROWS) {
        // xterm's form is left out as it has no Esc in front: its first two bytes are Esc and a
        // bracket, which wait, while the two Escs of these forms settle at once.
        for (const char* sent : {row.urxvt, row.putty}) {
            std::string bytes = sent;
            // Starts at 2 because a single byte is just a lone Esc, which the LoneEscWaits row
            // covers, and stops short of the full length, where the key would be complete.
            for (size_t n = 2; n < bytes.size(); ++n) {
                KeyDecode d{};
                // The cut is also the end of the read, so together equals the number of bytes
                // left.
                int status = decode(bytes.substr(0, n), true, &d, n);
                // The decoder wants the bracket or O as the third byte of the same read before it
                // takes the first Esc as Alt. Two Escs alone do not wait for it, although more may
                // follow, so pressing Esc twice is answered without delay.
                if (n == 2) {
                    EXPECT_EQ(status, DECODE_DONE) << row.key;
                    EXPECT_EQ(keys_of(d), "\x1b") << row.key;
                    // Only the first Esc is taken. The second stays in the input, where it may yet
                    // begin a sequence with the bytes that follow.
                    EXPECT_EQ(d.consumed, 1u) << row.key;
                } else {
                    // From the third byte on the prefix is recognised, so "\x1b\x1b[" and
                    // "\x1b\x1b[7" are held back whole. Should nothing more come, a later call
                    // with more set to false decides: the former gives one Esc, the latter is
                    // dropped.
                    EXPECT_EQ(status, DECODE_NEED_MORE) << row.key << " cut after " << n;
                }
            }
        }
    }
}

}  // namespace
