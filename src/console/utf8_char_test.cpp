/*
 * Checks utf8_decode, utf8_width and utf8_whole_prefix against fixed byte strings. One table
 * drives a parameterised test that decodes each row and passes the resulting code on to the width
 * lookup, so a valid row covers both steps. A second test with a small table of its own cuts texts
 * back to whole characters. The zero-width and wide rows expect the C library's C.UTF-8 table,
 * since utf8_width answers 1 for them when that locale is absent.
 */
#include "console/utf8_char.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pointer reaches into s, so it holds only while that string lives unchanged.
const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct DecodeCase {
    const char* name;
    std::string bytes;
    int length;     // what utf8_decode returns
    uint32_t code;  // when length > 0
    int width;
};

// clang-format off
const DecodeCase DECODE_CASES[] = {
    {"Ascii", "a", 1, 'a', 1},
    {"Tilde", "~x", 1, '~', 1},
    {"LatinSmallIWithDiaeresis", "\xC3\xAF", 2, 0xEF, 1},
    {"EuroSign", "\xE2\x82\xAC", 3, 0x20AC, 1},
    {"CjkIdeograph", "\xE6\xBC\xA2", 3, 0x6F22, 2},
    {"HangulSyllable", "\xEA\xB0\x80", 3, 0xAC00, 2},
    {"FullwidthA", "\xEF\xBC\xA1", 3, 0xFF21, 2},
    {"EmojiOutsideBasicPlane", "\xF0\x9F\x98\x80", 4, 0x1F600, 2},
    // No character: the C library's table does not know it as printable.
    {"HighestCode", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, -1},
    {"Unassigned", "\xCD\xB8", 2, 0x378, -1},
    {"CombiningAcute", "\xCC\x81", 2, 0x301, 0},
    {"NextByteNotRead", "\xC3\xA9\xC3", 2, 0xE9, 1},
    {"ControlCode", "\x1B", 1, 0x1B, -1},
    {"Delete", "\x7F", 1, 0x7F, -1},
    {"C1ControlCode", "\xC2\x85", 2, 0x85, -1},
    {"NoBreakSpace", "\xC2\xA0", 2, 0xA0, 1},
    {"InvertedQuestionMark", "\xC2\xBF", 2, 0xBF, 1},
    {"YWithDiaeresis", "\xC3\xBF", 2, 0xFF, 1},
    // Widths where a table of the program's own once differed from the
    // terminals, which follow the C library's.
    {"KhitanFillerZeroWidth", "\xF0\x96\xBF\xA4", 4, 0x16FE4, 0},
    {"TagLetterZeroWidth", "\xF3\xA0\x81\x81", 4, 0xE0041, 0},
    {"HangulJungseongZeroWidth", "\xE1\x85\xA0", 3, 0x1160, 0},
    {"ScanCodeAlone", "\x85", 0, 0, 0},
    {"ContinuationAfterAscii", "\xBF", 0, 0, 0},
    {"OverlongTwoBytes", "\xC0\xAF", 0, 0, 0},
    {"OverlongC1", "\xC1\xBF", 0, 0, 0},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 0, 0, 0},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0, 0},
    {"Surrogate", "\xED\xA0\x80", 0, 0, 0},
    {"AboveTheLastCode", "\xF4\x90\x80\x80", 0, 0, 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0, 0, 0},
    {"LeadFF", "\xFF", 0, 0, 0},
    {"AsciiWhereContinuationDue", "\xC3" "A", 0, 0, 0},
    {"LeadThenLead", "\xE6\xE6\xBC\xA2", 0, 0, 0},
    {"TwoOfTwoMissing", "\xC3", UTF8_INCOMPLETE, 0, 0},
    {"OneOfThreeMissing", "\xE6\xBC", UTF8_INCOMPLETE, 0, 0},
    {"TwoOfFourMissing", "\xF0\x9F", UTF8_INCOMPLETE, 0, 0},
    {"OverlongSeenAtSecondByte", "\xE0\x9F", 0, 0, 0},
    {"Nothing", "", UTF8_INCOMPLETE, 0, 0},
};
// clang-format on

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, LengthCodeAndWidth) {
    const DecodeCase& c = GetParam();
    // No row expects this value, so a decode that reports a length without setting code is
    // noticed.
    uint32_t code = 0xDEAD;
    EXPECT_EQ(utf8_decode(bytes_of(c.bytes), c.bytes.size(), &code), c.length);
    // For 0 and UTF8_INCOMPLETE the decoder leaves code unset, so the rows' zero code and width
    // are placeholders and are not compared.
    if (c.length > 0) {
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(utf8_width(code), c.width);
    }
}

// The name field becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode, ::testing::ValuesIn(DECODE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A cut happens only where the end is a valid start: E6 BC A2 E6 BC keeps 3 bytes, as E6 BC could
// still grow. FF can start nothing and counts as one unit, so a, FF, b keeps 3. That literal is
// split because the b would otherwise be read as part of the hex escape.
TEST(Utf8Text, WholePrefixDropsOnlyACharacterCutShort) {
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {"b\xC3\xAFos", 5},
        {"b\xC3", 1},
        {"\xE6\xBC\xA2\xE6\xBC", 3},
        {"a\xFF"
         "b",
         3},
        {"", 0},
        {"\xF0\x9F\x98", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_whole_prefix(bytes_of(c.text), c.text.size()), c.kept) << c.text;
}

}  // namespace
