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

const std::string ACUTE = "\xCC\x81";                 // U+0301, drawn over the character before
const std::string ZERO_WIDTH_SPACE = "\xE2\x80\x8B";  // U+200B, no mark, no column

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
    // A zero-width character that is no mark (U+200B zero-width space) is
    // taken as one: with the character before it, and first a stand-in.
    {"ZeroWidthWithItsCharacter", "xa" + ZERO_WIDTH_SPACE, "xa" + ZERO_WIDTH_SPACE, 2, 1, 1},
    {"ZeroWidthFirst", ZERO_WIDTH_SPACE + "a", "?a", 2, 3, 1},
    // A bidirectional control would reorder what follows it on a terminal
    // that lays out right-to-left text; the C library counts it a mark.
    {"BidiControl", "a\xE2\x80\xAE" "b", "a?b", 3, 4, 1},
    {"BidiControlLast", "a\xE2\x80\xAE", "a?", 2, 1, 1},
    {"MarkOnABidiControl", "a\xE2\x80\xAE" + ACUTE, "a?" + ACUTE, 2, 1, 1},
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

// Every bidirectional control is a stand-in of one column; the format
// characters beside them are shown as they are.
TEST(ShownName, BidiControlsAndTheirNeighbours) {
    const struct {
        const char* utf8;
        bool stand_in;
    } cases[] = {
        {"\xD8\x9C", true},       // U+061C arabic letter mark
        {"\xE2\x80\x8E", true},   // U+200E left-to-right mark
        {"\xE2\x80\x8F", true},   // U+200F right-to-left mark
        {"\xE2\x80\xAA", true},   // U+202A left-to-right embedding
        {"\xE2\x80\xAB", true},   // U+202B
        {"\xE2\x80\xAC", true},   // U+202C pop directional formatting
        {"\xE2\x80\xAD", true},   // U+202D
        {"\xE2\x80\xAE", true},   // U+202E right-to-left override
        {"\xE2\x81\xA6", true},   // U+2066 left-to-right isolate
        {"\xE2\x81\xA7", true},   // U+2067
        {"\xE2\x81\xA8", true},   // U+2068
        {"\xE2\x81\xA9", true},   // U+2069 pop directional isolate
        {"\xE2\x80\x8D", false},  // U+200D zero-width joiner, a mark
        {"\xE2\x80\xAF", false},  // U+202F narrow no-break space
    };
    for (const auto& c : cases) {
        const std::string name = std::string("x") + c.utf8;
        g_shown.clear();
        name_show(name.data(), name.size(), 0, keep);
        EXPECT_EQ(g_shown, c.stand_in ? "x?" : name) << c.utf8;
        NameUnit unit = name_unit(name.data(), name.size(), 1);
        EXPECT_EQ(unit.length, name.size() - 1) << c.utf8;
        EXPECT_EQ(unit.stand_in, c.stand_in) << c.utf8;
        if (c.stand_in) {
            EXPECT_EQ(unit.columns, 1) << c.utf8;
        }
    }
}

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
