// A name's bytes added and taken back and echoed, typed at read_line:
// Backspace over wraps, UTF-8 characters and widths, names shown safely on
// a terminal, and the length limit.
#include "entry/line_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/prompt.h"
#include "prompt_outcome.h"

namespace {

TEST(ReadLine, BackspaceErasesOnePlace) {
    Outcome o = run_line("ab\bc\r");
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.line, "ac");
    EXPECT_EQ(o.output, "ab\b \bc");
}

// Up a row and blank the last column of a 10-column screen.
constexpr const char* UP_TO_END = "\x1B[A\x1B[10G \x1B[10G";

// On a screen of known width, Backspace goes back over exactly what the name
// held: at the last column the character there is blanked in place, and
// across a wrap the cursor goes up to the end of the row above.
TEST(ReadLine, BackspaceAtTheMarginAndAcrossWraps) {
    const char* prompt = "Name: ";  // 6 columns, so a row of 10 holds 4 more
    const LineCase cases[] = {
        {"AtTheMargin", "abcd\bX\r", "abcX", "abcd\x1B[10G \x1B[10GX"},
        {"AcrossAWrap", "abcde\b\bX\r", "abcX", "abcde\b \b\x1B[A\x1B[10G \x1B[10GX"},
    };
    for (const LineCase& c : cases) check_line(c, 10, prompt);
}

TEST(ReadLine, BackspaceBackOverTwoWraps) {
    // "Name: " and 15 characters: rows of 4, 10 and 1 name characters.
    std::string erase_all = "\b \b" + std::string(UP_TO_END);
    for (int i = 0; i < 9; ++i) erase_all += "\b \b";
    erase_all += UP_TO_END;
    erase_all += "\b \b";
    Outcome o = run_line("abcdefghijklmno" + std::string(13, '\b') + "Z\r", 10, "Name: ");
    EXPECT_EQ(o.line, "abZ");
    EXPECT_EQ(o.output, "Name: abcdefghijklmno" + erase_all + "Z");
}

TEST(ReadLine, BackspaceOnEmptyIsIgnored) {
    Outcome o = run_line("\ba\r");
    EXPECT_EQ(o.line, "a");
    EXPECT_EQ(o.output, "a");
}

TEST(ReadLine, NamesUpToThePathLimitAreKeptWhole) {
    for (size_t length : {size_t{127}, size_t{128}, size_t{LINE_MAX_CHARS}}) {
        std::string name(length, 'n');
        Outcome o = run_line(name + "\r");
        EXPECT_EQ(o.result, static_cast<int>(length));
        EXPECT_EQ(o.line, name);
        EXPECT_EQ(o.output, name);
    }
}

TEST(ReadLine, BeyondLimitRingsIsNotStoredAndTheNameStaysRefused) {
    std::string name(LINE_MAX_CHARS, 'n');
    const LineCase cases[] = {
        {"TwoPastTheLimit", name + "xy\r", name, name + "\a\a"},
        // Making room afterwards does not bring the lost character back.
        {"RoomMadeAfterwards", name + "x\b\r", name.substr(1), name + "\a\b \b"},
        {"RoomMadeAndFilled", name + "x\bz\r", name.substr(1) + "z", name + "\a\b \bz"},
        // The bytes of a character cut short are units of their own: the
        // one that fits is kept and echoed, the other rings.
        {"CutShortTwoBytes", name.substr(1) + "\xE6\xBC\r", name.substr(1) + "\xE6",
         name.substr(1) + "\xE6\a"},
        {"CutShortThreeBytes", name.substr(2) + "\xF0\x9F\x98\r", name.substr(2) + "\xF0\x9F",
         name.substr(2) + "\xF0\x9F\a"},
    };
    for (const LineCase& c : cases) check_line(c, 0, "", LINE_TOO_LONG);
    // Esc still cancels, and so does Enter once the name is emptied.
    Outcome o = run_line(name + "x\x1b");
    EXPECT_EQ(o.result, 0);
    o = run_line(name + "x" + std::string(LINE_MAX_CHARS, '\b') + "\r");
    EXPECT_EQ(o.result, 0);
    o = run_line(name + "x" + std::string(LINE_MAX_CHARS - 1, '\b') + "\r");
    EXPECT_EQ(o.result, LINE_TOO_LONG);
}

// UTF-8: whole characters are taken and echoed; Backspace takes back one
// character with the marks drawn over it and erases each of its columns
// with BS, blank, BS. A name is bytes: a byte that starts no character is
// kept as it stands (through a pipe echoed as itself), and so are the bytes
// of a character cut short. C1 controls and an extended key's scan code add
// nothing.
TEST(ReadLine, CharactersOfUtf8) {
    const std::string i_umlaut = "\xC3\xAF";       // ï, one column
    const std::string middle = "\xE4\xB8\xAD";     // 中, two columns
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes, two columns
    const std::string acute = "\xCC\x81";          // U+0301, drawn over the one before
    const LineCase cases[] = {
        {"TwoBytes", "b" + i_umlaut + "os.bin\r", "b" + i_umlaut + "os.bin",
         "b" + i_umlaut + "os.bin"},
        {"BackspaceTakesTheWholeCharacter", "b" + i_umlaut + "\bx\r", "bx",
         "b" + i_umlaut + "\b \bx"},
        {"WideTakesTwoColumns", "a" + middle + "\bb\r", "ab", "a" + middle + "\b \b\b \bb"},
        {"FourBytes", smile + "\b" + smile + "\r", smile, smile + "\b \b\b \b" + smile},
        {"YWithDiaeresisAndInvertedQuestionMark", "\xC3\xBF\xC2\xBF\r", "\xC3\xBF\xC2\xBF",
         "\xC3\xBF\xC2\xBF"},
        {"MarkGoesWithItsCharacter", "xe" + acute + "\b\r", "x", "xe" + acute + "\b \b"},
        {"TwoMarksOnAWideCharacter", "a" + middle + acute + acute + "\b\r", "a",
         "a" + middle + acute + acute + "\b \b\b \b"},
        {"Latin1Name", "b\xEFos.bin\r", "b\xEFos.bin", "b\xEFos.bin"},
        {"ByteTakenBack", "b\xEF\bx\r", "bx", "b\xEF\b \bx"},
        {"StrayContinuationByte",
         "a\x85"
         "b\r",
         "a\x85"
         "b",
         "a\x85"
         "b"},
        {"RawC1Byte",
         "a\x9B"
         "b\r",
         "a\x9B"
         "b",
         "a\x9B"
         "b"},
        // F11 is 00h 85h: its scan code is a key, no byte of the name.
        {"ScanCodeOfF11",
         std::string("a\0\x85"
                     "b\r",
                     5),
         "ab", "ab"},
        {"ScanCodeOfF11AfterALeadByte",
         std::string("a\xC3\0\x85"
                     "b\r",
                     6),
         "a\xC3"
         "b",
         "a\xC3"
         "b"},
        {"ByteAfterAPrintableScanCode", std::string("\0K\x85\r", 4), "K\x85", "K\x85"},
        {"CutShortByAnotherKey",
         "a\xE4\xB8"
         "b\r",
         "a\xE4\xB8"
         "b",
         "a\xE4\xB8"
         "b"},
        {"CutShortByAnotherCharacter", "\xE4" + i_umlaut + "\r", "\xE4" + i_umlaut,
         "\xE4" + i_umlaut},
        {"CutShortByBackspace", "a\xE4\xB8\b\r", "a\xE4", "a\xE4\xB8\b \b"},
        {"CutShortByEnter", "a\xE4\xB8\r", "a\xE4\xB8", "a\xE4\xB8"},
        {"Overlong",
         "\xC0\xAF"
         "a\r",
         "\xC0\xAF"
         "a",
         "\xC0\xAF"
         "a"},
        {"Surrogate",
         "\xED\xA0\x80"
         "a\r",
         "\xED\xA0\x80"
         "a",
         "\xED\xA0\x80"
         "a"},
        {"C1Control",
         "\xC2\x9B"
         "a\r",
         "a", "a"},
        {"NoBreakSpace", "\xC2\xA0\r", "\xC2\xA0", "\xC2\xA0"},
        {"NoBreakSpaceErasesOneColumn", "a\xC2\xA0\b\r", "a", "a\xC2\xA0\b \b"},
        // U+0378, unknown to the table: one column, as its stand-in takes.
        {"UnknownCharacterErasesOneColumn", "\xCD\xB8\b\r", "", "\xCD\xB8\b \b"},
        {"BidiControlAsItsBytes", "a\xE2\x80\xAE\r", "a\xE2\x80\xAE", "a\xE2\x80\xAE"},
    };
    for (const LineCase& c : cases) check_line(c);
}

// The first and last code points of wide ranges of the C library's table
// (glibc 2.36) erase two columns, the code point after a range one or none.
TEST(ReadLine, WideRangesOfTheSystemTable) {
    struct Case {
        const char* character;
        int columns;
    } cases[] = {
        {"\xE1\x84\x80", 2},      // U+1100, first Hangul Jamo lead
        {"\xE1\x85\x9F", 2},      // U+115F, its last
        {"\xEA\xB0\x80", 2},      // U+AC00, first Hangul syllable
        {"\xED\x9E\xA3", 2},      // U+D7A3, the last
        {"\xED\x9E\xA4", 1},      // U+D7A4, a narrow Jamo after them
        {"\xE3\x88\xA0", 2},      // U+3220, first of the range through the CJK ideographs
        {"\xEA\x92\x8C", 2},      // U+A48C, its last
        {"\xEF\xBC\x81", 2},      // U+FF01, first fullwidth form
        {"\xEF\xBD\xA0", 2},      // U+FF60, the last
        {"\xEF\xBD\xA1", 1},      // U+FF61, halfwidth after them
        {"\xF0\x9F\x8C\x80", 2},  // U+1F300, first of the pictographs
        {"\xF0\xA0\x80\x80", 2},  // U+20000, first of plane 2
        {"\xF0\xAA\x9B\x9F", 2},  // U+2A6DF, last of its first block
        {"\xF0\xB0\x80\x80", 2},  // U+30000, first of plane 3
        {"\xF0\xB1\x8D\x8A", 2},  // U+3134A, last of its first block
    };
    for (const Case& c : cases) {
        std::string typed = std::string("a").append(c.character);
        std::string echo = typed;
        for (int i = 0; i < c.columns; ++i) echo.append("\b \b");
        Outcome o = run_line(typed.append("\b\r"));
        EXPECT_EQ(o.line, "a") << c.character;
        EXPECT_EQ(o.output, echo) << c.character;
    }
}

// On a terminal a name is shown so that it cannot act on the terminal: a
// byte that is no character and every control code as '?', one column,
// which Backspace erases. The name keeps its bytes.
TEST(ReadLine, OnATerminalNamesAreShownSafely) {
    const LineCase cases[] = {
        {"Latin1Name", "b\xEFos\r", "b\xEFos", "b?os"},
        {"ByteTakenBack", "b\xEF\bx\r", "bx", "b?\b \bx"},
        {"RawC1Byte", "a\x9B[31m\r", "a\x9B[31m", "a?[31m"},
        // Bytes kept on their own that the next byte makes a character of
        // (E2h 82h, then ACh: the euro sign) are shown again as it.
        {"BytesThatBecomeACharacter",
         "\xE2\x82"
         "A\b\xAC\r",
         "\xE2\x82\xAC", "??A\b \b\b \b\b \b\xE2\x82\xAC"},
        {"MarkWithNothingToBeDrawnOver", "\xCC\x81\b\r", "", "?\b \b"},
        // A zero-width character that is no mark (U+200B) is shown and
        // taken back as one: first as '?', later with the one before it.
        {"ZeroWidthFirst", "\xE2\x80\x8B\b\r", "", "?\b \b"},
        {"ZeroWidthWithItsCharacter", "xa\xE2\x80\x8B\b\r", "x", "xa\xE2\x80\x8B\b \b"},
        // A bidirectional control (U+202E) is a control of its own, not a
        // mark of the character before it.
        {"BidiControl",
         "a\xE2\x80\xAE"
         "b\b\b\r",
         "a", "a?b\b \b\b \b"},
    };
    for (const LineCase& c : cases) check_line(c, 80);
}

// A wide character that finds only the last column free goes whole to the
// next row, leaving that column empty; Backspace comes back past it.
TEST(ReadLine, WideCharacterAtTheMargin) {
    const std::string middle = "\xE4\xB8\xAD";
    // "Name: " and "abc" fill 9 of 10 columns.
    Outcome o = run_line("abc" + middle + "\b\b\r", 10, "Name: ");
    EXPECT_EQ(o.line, "ab");
    EXPECT_EQ(o.output, "Name: abc" + middle + "\b \b\b \b\x1B[A\x1B[9G \x1B[9G");
    // In the last two columns it leaves the cursor at the margin.
    o = run_line("abcd\b" + middle + "\b\r", 10, "Name: ");
    EXPECT_EQ(o.line, "abc");
    EXPECT_EQ(o.output, "Name: abcd\x1B[10G \x1B[10G" + middle + "\b \b\b \b");
}

TEST(ReadLine, CharacterThatDoesNotFitIsLost) {
    std::string name(LINE_MAX_CHARS - 1, 'n');
    Outcome o = run_line(name + "\xC3\xAF\r");
    EXPECT_EQ(o.result, LINE_TOO_LONG);
    o = run_line(name + "a\r");
    EXPECT_EQ(o.result, LINE_MAX_CHARS);
}

}  // namespace
