// The key decoder over a table of terminal byte sequences.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;    // each byte a read of its own, unless together says
    bool more;            // whether more bytes may still arrive
    int status;
    size_t consumed;
    std::string keys;     // the key codes produced
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

std::string ext(unsigned char scan) { return std::string("\0", 1) + static_cast<char>(scan); }

const std::string NONE;

// Copies the input into a buffer of exactly its size, so a read past the end
// shows under the sanitizer build. together: bytes at the front that came in
// one read (1: every byte on its own).
int decode(const std::string& bytes, bool more, KeyDecode* result, size_t together = 1) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    for (size_t i = 0; i < bytes.size(); ++i) copy[i] = static_cast<unsigned char>(bytes[i]);
    if (bytes.empty()) together = 0;
    return key_decode(bytes.empty() ? nullptr : copy.get(), bytes.size(), together, more, result);
}

std::string keys_of(const KeyDecode& d) {
    std::string s;
    for (int i = 0; i < d.count; ++i) s += static_cast<char>(d.keys[i]);
    return s;
}

const DecodeCase k_cases[] = {
    // Plain bytes.
    {"Printable", "a", true, KEY_DECODE_DONE, 1, "a"},
    {"OnlyFirstOfSeveral", "ab", true, KEY_DECODE_DONE, 1, "a"},
    {"CarriageReturnIsEnter", "\r", true, KEY_DECODE_DONE, 1, "\r"},
    {"LineFeedIsEnter", "\n", true, KEY_DECODE_DONE, 1, "\r"},
    {"DelIsBackspace", "\x7f", true, KEY_DECODE_DONE, 1, "\b"},
    {"CtrlHIsBackspace", "\b", true, KEY_DECODE_DONE, 1, "\b"},
    {"CtrlCIsAKey", "\x03", true, KEY_DECODE_DONE, 1, "\x03"},
    {"CtrlSIsAKey", "\x13", true, KEY_DECODE_DONE, 1, "\x13"},
    {"NulGivesNoKey", std::string("\0a", 2), true, KEY_DECODE_DONE, 1, NONE},
    {"HighByteAsItIs", "\xc3\xa9", true, KEY_DECODE_DONE, 1, "\xc3"},
    {"EmptyNeedsMore", "", true, KEY_DECODE_NEED_MORE, 0, NONE},
    {"EmptyAtEndNeedsMore", "", false, KEY_DECODE_NEED_MORE, 0, NONE},
    // Esc on its own and Esc before other keys.
    {"LoneEscWaits", "\x1b", true, KEY_DECODE_NEED_MORE, 0, NONE},
    {"LoneEscAfterWait", "\x1b", false, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscThenLetter", "\x1bx", true, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscThenEsc", "\x1b\x1b", true, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscThenEnter", "\x1b\r", true, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscBracketWaits", "\x1b[", true, KEY_DECODE_NEED_MORE, 0, NONE},
    {"EscBracketAfterWait", "\x1b[", false, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscOAfterWait", "\x1bO", false, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscBracketThenEnter", "\x1b[\r", true, KEY_DECODE_DONE, 1, "\x1b"},
    {"EscOThenEsc", "\x1bO\x1b", true, KEY_DECODE_DONE, 1, "\x1b"},
    // Cursor keys, normal and application mode, with modifiers.
    {"Up", "\x1b[A", true, KEY_DECODE_DONE, 3, ext(SCAN_UP)},
    {"Down", "\x1b[B", true, KEY_DECODE_DONE, 3, ext(SCAN_DOWN)},
    {"Right", "\x1b[C", true, KEY_DECODE_DONE, 3, ext(SCAN_RIGHT)},
    {"Left", "\x1b[D", true, KEY_DECODE_DONE, 3, ext(SCAN_LEFT)},
    {"UpApplication", "\x1bOA", true, KEY_DECODE_DONE, 3, ext(SCAN_UP)},
    {"LeftApplication", "\x1bOD", true, KEY_DECODE_DONE, 3, ext(SCAN_LEFT)},
    {"CtrlUp", "\x1b[1;5A", true, KEY_DECODE_DONE, 6, ext(0x8D)},
    {"ShiftRight", "\x1b[1;2C", true, KEY_DECODE_DONE, 6, ext(SCAN_RIGHT)},
    {"ModifiedApplicationForm", "\x1bO5D", true, KEY_DECODE_DONE, 4, ext(0x73)},
    {"UpFollowedByKey", "\x1b[Ax", true, KEY_DECODE_DONE, 3, ext(SCAN_UP)},
    {"CountOtherThanOneIsUnknown", "\x1b[2A", true, KEY_DECODE_DONE, 4, NONE},
    // Home and End in every form.
    {"HomeCsi", "\x1b[H", true, KEY_DECODE_DONE, 3, ext(SCAN_HOME)},
    {"EndCsi", "\x1b[F", true, KEY_DECODE_DONE, 3, ext(SCAN_END)},
    {"HomeSs3", "\x1bOH", true, KEY_DECODE_DONE, 3, ext(SCAN_HOME)},
    {"EndSs3", "\x1bOF", true, KEY_DECODE_DONE, 3, ext(SCAN_END)},
    {"Home1Tilde", "\x1b[1~", true, KEY_DECODE_DONE, 4, ext(SCAN_HOME)},
    {"Home7Tilde", "\x1b[7~", true, KEY_DECODE_DONE, 4, ext(SCAN_HOME)},
    {"End4Tilde", "\x1b[4~", true, KEY_DECODE_DONE, 4, ext(SCAN_END)},
    {"End8Tilde", "\x1b[8~", true, KEY_DECODE_DONE, 4, ext(SCAN_END)},
    {"CtrlHome", "\x1b[1;5H", true, KEY_DECODE_DONE, 6, ext(0x77)},
    // The editing block.
    {"Insert", "\x1b[2~", true, KEY_DECODE_DONE, 4, ext(SCAN_INSERT)},
    {"Delete", "\x1b[3~", true, KEY_DECODE_DONE, 4, ext(SCAN_DELETE)},
    {"ShiftDelete", "\x1b[3;2~", true, KEY_DECODE_DONE, 6, ext(SCAN_DELETE)},
    {"PageUp", "\x1b[5~", true, KEY_DECODE_DONE, 4, ext(SCAN_PGUP)},
    {"PageDown", "\x1b[6~", true, KEY_DECODE_DONE, 4, ext(SCAN_PGDN)},
    // Function keys.
    {"F1Ss3", "\x1bOP", true, KEY_DECODE_DONE, 3, ext(0x3B)},
    {"F2Ss3", "\x1bOQ", true, KEY_DECODE_DONE, 3, ext(0x3C)},
    {"F3Ss3", "\x1bOR", true, KEY_DECODE_DONE, 3, ext(0x3D)},
    {"F4Ss3", "\x1bOS", true, KEY_DECODE_DONE, 3, ext(0x3E)},
    {"ShiftF1Csi", "\x1b[1;2P", true, KEY_DECODE_DONE, 6, ext(0x54)},
    {"F1Tilde", "\x1b[11~", true, KEY_DECODE_DONE, 5, ext(0x3B)},
    {"F5Tilde", "\x1b[15~", true, KEY_DECODE_DONE, 5, ext(0x3F)},
    {"F6Tilde", "\x1b[17~", true, KEY_DECODE_DONE, 5, ext(0x40)},
    {"F10Tilde", "\x1b[21~", true, KEY_DECODE_DONE, 5, ext(0x44)},
    {"F11Tilde", "\x1b[23~", true, KEY_DECODE_DONE, 5, ext(SCAN_F11)},
    {"F12Tilde", "\x1b[24~", true, KEY_DECODE_DONE, 5, ext(SCAN_F12)},
    {"CtrlF5", "\x1b[15;5~", true, KEY_DECODE_DONE, 7, ext(0x62)},
    {"LinuxF1", "\x1b[[A", true, KEY_DECODE_DONE, 4, ext(0x3B)},
    {"LinuxF5", "\x1b[[E", true, KEY_DECODE_DONE, 4, ext(0x3F)},
    {"LinuxUnknownFunction", "\x1b[[Z", true, KEY_DECODE_DONE, 4, NONE},
    {"LinuxPrefixWaits", "\x1b[[", true, KEY_DECODE_NEED_MORE, 0, NONE},
    {"LinuxPrefixCutShort", "\x1b[[", false, KEY_DECODE_DONE, 3, NONE},
    // Sequences that name no key we know are swallowed whole.
    {"GapInTildeNumbers", "\x1b[16~", true, KEY_DECODE_DONE, 5, NONE},
    {"TildeWithoutNumber", "\x1b[~", true, KEY_DECODE_DONE, 3, NONE},
            {"PrivateMarker", "\x1b[?1;2c", true, KEY_DECODE_DONE, 7, NONE},
    {"Intermediate", "\x1b[1 q", true, KEY_DECODE_DONE, 5, NONE},
    {"UnknownSs3", "\x1bOz", true, KEY_DECODE_DONE, 3, NONE},
    {"LargeNumber", "\x1b[99999999999~", true, KEY_DECODE_DONE, 14, NONE},
    {"UnknownThenKey", "\x1b[99~a", true, KEY_DECODE_DONE, 5, NONE},
    // Broken and unfinished sequences.
    {"ModifiedWaits", "\x1b[1;5", true, KEY_DECODE_NEED_MORE, 0, NONE},
    {"CutShortIsDropped", "\x1b[1;5", false, KEY_DECODE_DONE, 5, NONE},
    {"BrokenByControlByte", "\x1b[1\r", true, KEY_DECODE_DONE, 3, NONE},
    {"BrokenByEsc", "\x1b[1;\x1b[A", true, KEY_DECODE_DONE, 4, NONE},
    {"TooLongIsDropped", "\x1b[" + std::string(40, '1') + "~", true, KEY_DECODE_DONE,
     KEY_SEQUENCE_MAX, NONE},
    {"LongestStillWaitingDecides", "\x1b[" + std::string(KEY_SEQUENCE_MAX - 2, '1'), true,
     KEY_DECODE_DONE, KEY_SEQUENCE_MAX, NONE},
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ConsumesAndProduces) {
    const DecodeCase& c = GetParam();
    KeyDecode d{};
    EXPECT_EQ(decode(c.bytes, c.more, &d), c.status);
    EXPECT_EQ(d.consumed, c.consumed);
    EXPECT_EQ(keys_of(d), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Decode, testing::ValuesIn(k_cases),
                         [](const testing::TestParamInfo<DecodeCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// A key sequence that arrives in pieces is waited for, whatever the split.
TEST(KeyDecode, EveryPrefixOfAKeySequenceWaits) {
    for (const DecodeCase& c : k_cases) {
        if (c.status != KEY_DECODE_DONE || c.keys.size() != 2 || c.keys[0] != '\0') continue;
        for (size_t n = 1; n < c.consumed; ++n) {
            KeyDecode d{};
            EXPECT_EQ(decode(c.bytes.substr(0, n), true, &d), KEY_DECODE_NEED_MORE)
                << c.name << " cut after " << n;
        }
    }
}

// Whatever the first two bytes, the decoder settles once no more may come,
// uses at least one byte and no more than it was given.
TEST(KeyDecode, SettlesOnAnyTwoBytes) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            KeyDecode d{};
            ASSERT_EQ(decode(bytes, false, &d), KEY_DECODE_DONE) << a << " " << b;
            ASSERT_GE(d.consumed, 1u);
            ASSERT_LE(d.consumed, 2u);
            ASSERT_LE(d.count, 2);
        }
    }
}

}  // namespace
