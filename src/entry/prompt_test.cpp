#include "entry/prompt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "prerequisites.h"
#include "scripted_console.h"
#include "temp_dir.h"

namespace {

struct Outcome {
    int status;  // -1 when the routine returned
    int result;
    std::string output;
    std::string line;    // read_line's buffer on success
    std::string buffer;  // read_line's buffer whatever it returned
};

Outcome run_number(const std::string& keys, int16_t default_value) {
    Outcome o{};
    o.status = scripted_console_call(
        keys, [&] { o.result = read_number(default_value); }, &o.output);
    return o;
}

// width: the screen's columns (0: none, as through a pipe); prompt is
// written first.
Outcome run_line(const std::string& keys, int width = 0, const char* prompt = "") {
    char buffer[LINE_BUFFER_SIZE] = {};
    Outcome o{};
    o.status = scripted_console_call(
        keys,
        [&] {
            console_write(prompt);
            o.result = read_line(buffer);
        },
        &o.output, width);
    if (o.status == -1 && o.result > 0) o.line = buffer;
    o.buffer = buffer;
    return o;
}

// A name typed at a line prompt, and what it must give: the buffer at
// Enter and everything written.
struct LineCase {
    const char* name;
    std::string keys;
    std::string line;
    std::string output;
};

// Types c.keys (on a screen of width columns, 0: through a pipe, after
// prompt) and checks the buffer, the output and the result: the name's
// length, or result when given.
void check_line(const LineCase& c, int width = 0, const char* prompt = "", int result = -2) {
    Outcome o = run_line(c.keys, width, prompt);
    EXPECT_EQ(o.status, -1) << c.name;
    EXPECT_EQ(o.buffer, c.line) << c.name;
    EXPECT_EQ(o.result, result != -2 ? result : static_cast<int>(c.line.size())) << c.name;
    EXPECT_EQ(o.output, prompt + c.output) << c.name;
}

Outcome run_prompt(const std::string& keys, const char* allowed) {
    Outcome o{};
    o.status = scripted_console_call(
        keys, [&] { o.result = prompt_key("\n?", allowed); }, &o.output);
    return o;
}

struct NumberCase {
    std::string keys;
    int16_t default_value;
    int expected;
    std::string echo;
};

TEST(ReadNumber, Rules) {
    const NumberCase cases[] = {
        {"\r", -1, -1, ""},
        {"-\r", -1, -1, "-"},
        {"-5\r", -1, -5, "-5"},
        {"12\b", -1, 12, "12"},
        {"0\r", 7, 0, "0"},
        {"12-", -1, 12, "12"},
        {"65537\r", -1, 1, "65537"},
        {"40000\r", -1, -25536, "40000"},
        {"-32768\r", 0, -32768, "-32768"},
        {"\x1b", 9, 9, ""},
        {"x", 9, 9, ""},
        {std::string("3\0H", 3), 9, 3, "3"},  // an extended key's 00h ends the field
    };
    for (const NumberCase& c : cases) {
        Outcome o = run_number(c.keys, c.default_value);
        EXPECT_EQ(o.status, -1) << c.keys;
        EXPECT_EQ(o.result, c.expected) << c.keys;
        EXPECT_EQ(o.output, c.echo) << c.keys;
    }
}

TEST(ReadNumber, BeyondLimitRingsAndKeepsValue) {
    // 127 digits are kept; the 128th rings the bell and is dropped.
    std::string digits(126, '0');
    digits += "7";
    Outcome o = run_number(digits + "9\r", 0);
    EXPECT_EQ(o.result, 7);
    EXPECT_EQ(o.output, digits + "\a");
}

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

TEST(ReadLine, EscAndEmptyCancel) {
    EXPECT_EQ(run_line("abc\x1b").result, 0);
    EXPECT_EQ(run_line("\r").result, 0);
}

TEST(ReadLine, ExtendedKeysAddTheirScanCode) {
    // Left arrow 4Bh, Delete 53h, F1 3Bh.
    Outcome o = run_line(std::string("a\0K\0S\0;\r", 8));
    EXPECT_EQ(o.line, "aKS;");
    EXPECT_EQ(o.output, "aKS;");
}

TEST(ReadLine, ControlCodesOtherThanTheRulesAreIgnored) {
    Outcome o = run_line(
        "a\t\x01\x7f"
        "b\r");
    EXPECT_EQ(o.line, "ab");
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

// Tab from a terminal, in a scratch folder named by its absolute path
// (dir_, ending in '/').
class ReadLineTab : public InTempDir<> {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        dir_ += "/";
        for (const char* file :
             {"sample64.bin", "sample64.even", "sample32.bin", "my bios.bin", ".hidden",
              "b\xC3\xAFos.bin", "z\x1B[41mRED", "q\xE2\x80\xAEnib.txt"})
            touch(dir_ + file);
        ASSERT_EQ(mkdir((dir_ + "roms").c_str(), 0755), 0);
        touch(dir_ + "roms/bios.bin");
        ASSERT_EQ(symlink("roms", (dir_ + "link").c_str()), 0);
    }
    static void touch(const std::string& path) {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
};

TEST_F(ReadLineTab, CompletesFromTheFolder) {
    struct Case {
        const char* name;
        std::string keys;  // after the folder's path
        std::string line;  // likewise
        std::string echo;
    } cases[] = {
        {"Unique", "my\t\r", "my bios.bin", "my bios.bin"},
        {"CommonPrefix", "s\t\r", "sample", "sample"},
        {"CommonPrefixThenMore", "s\t6\t\r", "sample64.", "sample64."},
        {"FolderGetsItsSlash", "r\tb\t\r", "roms/bios.bin", "roms/bios.bin"},
        {"NoMatchRings", "x\t\r", "x", "x\a"},
        {"SeveralRingOnTheFirstTab", "sample\t\r", "sample", "sample\a"},
        {"DotFilesForADotOnly", ".h\t\r", ".hidden", ".hidden"},
        {"Utf8Name", "b\t\r", "b\xC3\xAFos.bin", "b\xC3\xAFos.bin"},
        {"BackspaceAfterCompletion", "b\t\b\b\b\b\b\b\b\r", "b", "b\xC3\xAFos.bin"},
        {"LinkToAFolderGetsItsSlash", "li\t\r", "link/", "link/"},
        // The name keeps its escape; the terminal is shown it inert, and
        // Backspace erases the control's one column.
        {"ControlShownInert", "z\t\r", "z\x1B[41mRED", "z?[41mRED"},
        {"ControlErasedWhole", "z\t\b\b\b\b\b\b\b\b\r", "z", "z?[41mRED"},
        {"BidiControlShownInert", "q\t\r", "q\xE2\x80\xAEnib.txt", "q?nib.txt"},
        {"BidiControlErasedAlone", "q\t\b\b\b\b\b\b\b\b\r", "q", "q?nib.txt"},
    };
    for (const Case& c : cases) {
        Outcome o = run_line(dir_ + c.keys, 200);
        EXPECT_EQ(o.line, dir_ + c.line) << c.name;
        std::string erased;
        for (size_t i = c.keys.find('\b'); i < c.keys.size() && c.keys[i] == '\b'; ++i)
            erased += "\b \b";
        EXPECT_EQ(o.output, dir_ + c.echo + erased) << c.name;
    }
}

// A second Tab at once lists the matches below the line, then writes the
// prompt and the name again.
TEST_F(ReadLineTab, SecondTabListsTheMatchesAndWritesThePromptAgain) {
    // The first Tab completes as far as the matches agree, the second lists
    // them, and so does a third.
    Outcome o = run_line(dir_ +
                             "sam\t\t\t"
                             "6\r",
                         80, "\n    Enter Name: ");
    EXPECT_EQ(o.line, dir_ + "sample6");
    std::string listed =
        "\nsample32.bin   sample64.bin   sample64.even  \n";  // padded as bash pads
    EXPECT_EQ(o.output, "\n    Enter Name: " + dir_ + "sample" + listed + "    Enter Name: " +
                            dir_ + "sample" + listed + "    Enter Name: " + dir_ + "sample6");
    // Another key between the Tabs: the bell again, no list.
    o = run_line(dir_ + "sample\tx\b\t\r", 80);
    EXPECT_EQ(o.output, dir_ + "sample\ax\b \b\a");
}

// From 100 matches on the second Tab asks first, as bash does; y or Space
// lists them, n, Esc or Backspace writes the prompt again; other keys ring
// the bell.
TEST_F(ReadLineTab, ManyMatchesAskBeforeTheList) {
    ASSERT_EQ(mkdir((dir_ + "many").c_str(), 0755), 0);
    for (int i = 0; i < 100; ++i) touch(dir_ + "many/f" + std::to_string(100 + i));
    const std::string name = dir_ + "many/f1";
    const std::string question = "\nDisplay all 100 possibilities? (y or n)";
    const std::string prompt = "\n    Enter Name: ";
    struct Case {
        std::string answer;
        bool listed;
    } cases[] = {{"y", true},  {"Y", true},     {" ", true},  {"n", false},
                 {"N", false}, {"\x1b", false}, {"\b", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("answer " + c.answer);
        Outcome o = run_line(name + "\t\tx" + c.answer + "\r", 80, prompt.c_str());
        EXPECT_EQ(o.line, name);
        size_t asked = o.output.find(question);
        ASSERT_NE(asked, std::string::npos) << o.output;
        EXPECT_EQ(o.output.substr(0, asked), prompt + name + "\a");
        std::string after = o.output.substr(asked + question.size());
        EXPECT_EQ(after.substr(0, 2), "\a\n") << "the bell for x, then a new line";
        std::string again = prompt.substr(1) + name;
        if (c.listed) {
            EXPECT_EQ(after.find("f100"), 2u) << after;
            EXPECT_NE(after.find("f199"), std::string::npos) << after;
            EXPECT_EQ(after.substr(after.size() - again.size() - 1), "\n" + again);
        } else {
            EXPECT_EQ(after, "\a\n" + again);
        }
    }
    // With Ctrl-C there the program ends as at the prompt.
    Outcome o = run_line(name + "\t\t\x03", 80);
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.output, name + "\a" + question + "^C\n");
    // Ninety-nine are listed at once.
    ASSERT_EQ(unlink((dir_ + "many/f199").c_str()), 0);
    o = run_line(name + "\t\t\r", 80);
    EXPECT_EQ(o.output.find("Display all"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("f198"), std::string::npos) << o.output;
}

TEST_F(ReadLineTab, ThroughAPipeTabIsIgnored) {
    Outcome o = run_line(dir_ + "my\t\t\r", 0);
    EXPECT_EQ(o.line, dir_ + "my");
    EXPECT_EQ(o.output, dir_ + "my");
}

// "~/" is the home folder from the password database: from there, up to the
// root and down to the scratch folder.
TEST_F(ReadLineTab, HomeFolderInTheTypedName) {
    std::string typed = through_home(dir_);
    if (typed.empty()) SKIP_OR_FAIL_IN_CI("no home folder for this user");
    Outcome o = run_line(typed + "ro\tbi\t\r", 80);
    EXPECT_EQ(o.line, typed + "roms/bios.bin");
    EXPECT_EQ(o.output, typed + "roms/bios.bin");
}

TEST(PromptKey, WrongKeyRepeatsPromptAndCaseIsKeptInEcho) {
    Outcome o = run_prompt("xy", "YN");
    EXPECT_EQ(o.result, 'Y');
    EXPECT_EQ(o.output, "\n?\n?y");
}

TEST(PromptKey, LowerCaseInAllowedNeverMatches) {
    // Only the upper-cased key is looked up.
    Outcome o = run_prompt("yY", "yN");
    EXPECT_EQ(o.status, 255);  // input runs dry: no key was accepted
    EXPECT_EQ(o.output, "\n?\n?\n?");
}

TEST(PromptKey, EnterAndEscAreNotEchoed) {
    Outcome o = run_prompt("\r", "\r\x1b");
    EXPECT_EQ(o.result, '\r');
    EXPECT_EQ(o.output, "\n?");
    o = run_prompt("\x1b", "\r\x1b");
    EXPECT_EQ(o.result, 0x1b);
    EXPECT_EQ(o.output, "\n?");
}

TEST(PromptKey, ExtendedKeyRepromptsThenScanCodeCounts) {
    // Delete is 00h 53h: the 00h writes the prompt again, then 53h reads as S.
    Outcome o = run_prompt(std::string("\0S", 2), "DES");
    EXPECT_EQ(o.result, 'S');
    EXPECT_EQ(o.output, "\n?\n?S");
}

// Ctrl-C in any of the three ends the program with 255 after "^C"; the
// end of input ends it the same way, without the caret.
TEST(PromptRoutines, CtrlCAndEndOfInputEndWith255) {
    struct EndCase {
        const char* routine;
        Outcome (*run)(const std::string& keys);
        std::string keys;
        std::string output;
    };
    auto number = [](const std::string& keys) { return run_number(keys, 0); };
    auto line = [](const std::string& keys) { return run_line(keys); };
    auto prompt = [](const std::string& keys) { return run_prompt(keys, "YN"); };
    const EndCase cases[] = {
        {"read_number", number, "12\x03", "12^C\n"}, {"read_number", number, "12", "12"},
        {"read_line", line, "ab\x03", "ab^C\n"},     {"read_line", line, "ab", "ab"},
        {"prompt_key", prompt, "\x03", "\n?^C\n"},   {"prompt_key", prompt, "", "\n?"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " after '" + c.keys + "'");
        Outcome o = c.run(c.keys);
        EXPECT_EQ(o.status, 255);
        EXPECT_EQ(o.output, c.output);
    }
}

}  // namespace
