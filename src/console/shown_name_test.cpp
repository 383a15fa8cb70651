#include "console/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_shown;
int g_pieces = 0;

void keep(const char* text, size_t length) {
    g_shown.append(text, length);
    ++g_pieces;
}

struct ShownCase {
    const char* name;
    std::string bytes;
    std::string shown;  // what a terminal is sent
    int columns;        // what that takes
    size_t last_start;  // where Backspace's character begins
    int last_columns;   // and what it erases
};

const std::string ACUTE = "\xCC\x81";  // U+0301, drawn over the character before

// clang-format off
const ShownCase SHOWN_CASES[] = {
    {"Ascii", "bios.bin", "bios.bin", 8, 7, 1},
    {"Utf8", "b\xC3\xAFos-\xE6\xBC\xA2.bin", "b\xC3\xAFos-\xE6\xBC\xA2.bin", 11, 12, 1},
    {"WideLast", "a\xE6\xBC\xA2", "a\xE6\xBC\xA2", 3, 1, 2},
    // Latin-1: the byte EFh starts no UTF-8 character here.
    {"ByteThatIsNoCharacter", "b\xEFos", "b?os", 4, 3, 1},
    {"ByteLast", "b\xEF", "b?", 2, 1, 1},
    {"CharacterCutShortAtTheEnd", "a\xE2\x82", "a??", 3, 2, 1},
    {"Escape", "z\x1B[41mRED", "z?[41mRED", 9, 8, 1},
    {"ControlsOfEveryKind", "\x01\t\n\x7F" "\xC2\x9B", "?????", 5, 4, 1},
    {"NotPrintableInTheTable", "a\xCD\xB8", "a?", 2, 1, 1},
    {"MarkWithItsCharacter", "xe" + ACUTE, "xe" + ACUTE, 2, 1, 1},
    {"TwoMarks", "e" + ACUTE + ACUTE, "e" + ACUTE + ACUTE, 1, 0, 1},
    {"MarkOnAWideCharacter", "\xE6\xBC\xA2" + ACUTE, "\xE6\xBC\xA2" + ACUTE, 2, 0, 2},
    {"MarkOnAStandIn", "\x1B" + ACUTE, "?" + ACUTE, 1, 0, 1},
    // With nothing before it to be drawn over, a mark would land on the
    // prompt: it stands in for itself.
    {"MarkFirst", ACUTE + "a", "?a", 2, 2, 1},
    {"Empty", "", "", 0, 0, 0},
};
// clang-format on

class ShownName : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, ShownColumnsAndLastCharacter) {
    const ShownCase& c = GetParam();
    g_shown.clear();
    name_show(c.bytes.data(), c.bytes.size(), 0, keep);
    EXPECT_EQ(g_shown, c.shown);
    EXPECT_EQ(name_columns(c.bytes.data(), c.bytes.size(), 0), c.columns);
    int columns = -1;
    EXPECT_EQ(name_last_character(c.bytes.data(), c.bytes.size(), &columns), c.last_start);
    EXPECT_EQ(columns, c.last_columns);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownName, ::testing::ValuesIn(SHOWN_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Shown from a byte on, in pieces only where stand-ins break the name.
TEST(ShownName, FromAByteOnInFewPieces) {
    const std::string name =
        "ab\x1B"
        "cd\xC3\xA9";
    g_shown.clear();
    g_pieces = 0;
    name_show(name.data(), name.size(), 1, keep);
    EXPECT_EQ(g_shown, "b?cd\xC3\xA9");
    EXPECT_EQ(g_pieces, 3);
    // A mark after the first byte has a character to be drawn over.
    const std::string marked = "e" + ACUTE;
    g_shown.clear();
    name_show(marked.data(), marked.size(), 1, keep);
    EXPECT_EQ(g_shown, ACUTE);
}

// A byte kept on its own and the bytes after it may together make one
// character: the unit that holds a byte is found from the name's start.
TEST(ShownName, UnitThatHoldsAByte) {
    const std::string euro = "a\xE2\x82\xAC";
    EXPECT_EQ(name_unit_start(euro.data(), euro.size(), 3), 1u);
    EXPECT_EQ(name_unit_start(euro.data(), euro.size(), 1), 1u);
    EXPECT_EQ(name_unit_start(euro.data(), 3, 2), 2u);  // cut short: bytes of their own
    EXPECT_EQ(name_columns(euro.data(), 3, 1), 2);
}

}  // namespace
