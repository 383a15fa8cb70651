// The drive-type table through the built program: listings of every range,
// the row layout with wide and negative values, and the entry editor's
// prompts, defaults, refusals and effect on the next listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "run_program.h"
#include "sample_image.h"

namespace {

// The menu ends without a newline, so the echo of the key pressed follows it on the same line.
const std::string LIST_MENU =
    "\n  Display: (1) Type 1-16, (2) Type 17-32, (3) Type 33-47, (4) Type 48-63  ";
const std::string HEADING =
    "\n\n\tType Cyl. Head PreComp ECC  CB LZone Sect\n\t---- ---- ---- ------- --- --- ----- ----";
const std::string TYPE_PROMPT = "\n  Enter Disk Type Number (1 - 63): ";
const std::string INVALID = "\n\a? Invalid Disk Type Number";
const std::string DASHES = "\n    -----------------------";
const std::string MORE = "\n  Edit more [y/n] ? ";
// No newline in front: the bell and the message land on the line of the refused entry, and the
// field is then asked again.
const std::string ILLEGAL_00 = "\a  ? Illegal CtrlByte 0x00 (must be xxxx1xxx)";
// 192 is 0xC0, bits 11000000, so bit 3 is clear. As a signed byte it is -64, which widens to
// 0xFFC0 in 16 bits.
const std::string ILLEGAL_FFC0 = "\a  ? Illegal CtrlByte 0xFFC0 (must be xxxx1xxx)";

// The type number and the control byte are right-aligned and ECC is filled with zeros to three
// places, so 11 shows as 011.
const std::string TYPE1_ROW = "\n\t  1  306   4     128   011   0  305   17";
// Types 2 to 16 of the sample images.
const std::string SAMPLE_ROWS_2_16 =
    "\n\t  2  615   4     300   011   0  615   17"
    "\n\t  3  615   6     300   011   0  615   17"
    "\n\t  4  940   8     512   011   0  940   17"
    "\n\t  5  940   6     512   011   0  940   17"
    "\n\t  6  615   4     -1    011   0  615   17"
    "\n\t  7  462   8     256   011   0  511   17"
    "\n\t  8  733   5     -1    011   0  733   17"
    "\n\t  9  900   15    -1    011   8  901   17"
    "\n\t 10  820   3     -1    011   0  820   17"
    "\n\t 11  855   5     -1    011   0  855   17"
    "\n\t 12  855   7     -1    011   0  855   17"
    "\n\t 13  306   8     128   011   0  319   17"
    "\n\t 14  733   7     -1    011   0  733   17"
    "\n\t 15  0     0     0     000   0  0      0"
    "\n\t 16  612   4     0     011   0  663   17";
// Seven rows; zero_rows(24, 32) adds nine more to fill the sixteen of the second range.
const std::string SAMPLE_ROWS_17_23 =
    "\n\t 17  977   5     300   011   0  977   17"
    "\n\t 18  977   7     -1    011   0  977   17"
    "\n\t 19  1024  7     512   011   0  1023  17"
    "\n\t 20  733   5     300   011   0  732   17"
    "\n\t 21  733   7     300   011   0  732   17"
    "\n\t 22  733   5     300   011   0  733   17"
    "\n\t 23  306   4     0     011   0  336   17";

// Rows of all-zero entries, types first to last.
std::string zero_rows(int first, int last) {
    // Both ends are included. A one-digit type gets one more blank, which keeps the number two
    // columns wide.
    std::string rows;
    for (int t = first; t <= last; ++t)
        rows += std::string("\n\t ") + (t < 10 ? " " : "") + std::to_string(t) +
                "  0     0     0     000   0  0      0";
    return rows;
}

// One listing chosen with key, shown with rows, back at the listing menu.
std::string listing(const std::string& key, const std::string& rows) {
    // The echoed key comes first and the menu last, so the expected output of a further key can be
    // appended directly.
    return key + HEADING + rows + "\n" + LIST_MENU;
}

// DASHES must stay defined above this: strings at namespace scope are initialised in the order
// they are defined within a source file.
const std::string TYPE1_SHOWN =
    "\n  * Type  1: Cylinder 306, Head 4, Pre-comp 128,"
    "\n             ECC 11, CtrlByte 0, LandZone 305, Sect/Cyl 17" +
    DASHES;
// Nothing follows the equals signs, because a lone Enter keeps the value in brackets and is not
// echoed.
const std::string TYPE1_KEPT =
    "\n    Cylinder [306] = \n    Head [4] = \n    Pre-comp [128] = \n    ECC [11] = "
    "\n    CtrlByte [0] = \n    LandZone [305] = \n    Sect/Cyl [17] = ";
// One Enter per field; the Enter that ends the type number is not among them.
const std::string SEVEN_ENTERS = "\r\r\r\r\r\r\r";

// The fixture image table.bin: the sample with three more types.
//   48: 10000 cylinders, precomp FFFFh, ECC 5, landing 10001
//   49: the most negative or most positive value in every field
//   50: 9 heads without bit 3 in its control byte, marker bytes elsewhere
const uint8_t FIXTURE_TYPES[3][16] = {
    {0x10, 0x27, 0x0F, 0, 0, 0xFF, 0xFF, 0x05, 0x08, 0, 0, 0, 0x11, 0x27, 0x11, 0},
    {0x40, 0x9C, 0xC8, 0, 0, 0x00, 0x80, 0xFF, 0xC0, 0, 0, 0, 0xFF, 0x7F, 0x80, 0},
    {0xE8, 0x03, 0x09, 0xA1, 0xA2, 0x2C, 0x01, 0x0B, 0x00, 0xB1, 0xB2, 0xB3, 0xE8, 0x03, 0x11,
     0xC1},
};
// Fields are signed and words are stored low byte first. In type 49, 40h 9Ch is 0x9C40, or 40000,
// shown as 40000 - 65536 = -25536, and heads C8h is 200 - 256 = -56. Numbers wider than their
// column push the rest of the row to the right.
const std::string FIXTURE_ROWS_48_50 =
    "\n\t 48  10000  15    -1    005   8  10001  17"
    "\n\t 49  -25536  -56   -32768  -01 -64  32767 -128"
    "\n\t 50  1000  9     300   011   0  1000  17";
// Bytes 3, 4, 9 to 11 and 15 of the record hold the markers, and none of them may turn up in these
// values.
const std::string TYPE50_SHOWN =
    "\n  * Type 50: Cylinder 1000, Head 9, Pre-comp 300,"
    "\n             ECC 11, CtrlByte 0, LandZone 1000, Sect/Cyl 17" +
    DASHES;

// Records are 16 bytes each, with type 1 at 0xE401, so type 48 starts at 0xE401 + 47 * 16 =
// 0xE6F1. The patching has to come before the sum, which covers the new records too.
void write_fixture(const std::string& path) {
    std::vector<uint8_t> image(SAMPLE_IMAGE_SPAN);
    make_sample_image(0, image.data());
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i)
            image[static_cast<size_t>(0xE401 + (47 + k) * 16 + i)] = FIXTURE_TYPES[k][i];
    unsigned sum = 0;
    for (int o = 0; o < 0xFFFF; ++o) sum += image[static_cast<size_t>(o)];
    // The last byte brings the sum of all 64 KB to 0 modulo 256. A sum ending in 34h gives CCh;
    // one ending in 00h gives 100h, which the outer mask turns into 0.
    image[0xFFFF] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
    write_sample_file(path, 0, image.data(), PART_WHOLE);
}

// Keys after a good load of file; the output between the edit menu shown
// after the load and the one the keys end at. Every case then leaves with
// three Esc.
struct TableCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // A name containing "32" is loaded as a 32 KB image, any other as 64 KB.
    const char* file;
    // A hex escape takes in every hex digit after it, so a literal must be split where "\x1b"
    // comes before a digit or a letter from A to F.
    std::string keys;
    std::string output;
};

// Each case must end back at the edit menu. The number 65537 is taken as type 1, its low 16 bits.
// A key such as x ends an empty number entry at once, without an echo. The head cases sit on both
// sides of the limit: 8 heads accept control byte 0, 9 do not, and 200 counts as -56 and so
// passes. At the closing question Esc and x each print the question again, while Enter leaves
// without an echo.
const TableCase TABLE_CASES[] = {
    {"ListTypes1To16", "sample64.bin", "D1\x1b",
     "D" + LIST_MENU + listing("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"ListTypes17To32", "sample64.bin", "D2\x1b",
     "D" + LIST_MENU + listing("2", SAMPLE_ROWS_17_23 + zero_rows(24, 32))},
    {"ListTypes33To47HasFifteenRows", "sample64.bin", "D3\x1b",
     "D" + LIST_MENU + listing("3", zero_rows(33, 47))},
    {"ListTypes48To63HasSixteenRows", "sample64.bin", "D4\x1b",
     "D" + LIST_MENU + listing("4", zero_rows(48, 63))},
    {"ListAsOftenAsWantedUntilEnter", "sample64.bin", "d3x4\r",
     "d" + LIST_MENU + listing("3", zero_rows(33, 47)) + LIST_MENU +
         listing("4", zero_rows(48, 63))},
    {"ThirtyTwoKImageHasTheSameTable", "sample32.bin", "D1\x1b",
     "D" + LIST_MENU + listing("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"WideAndNegativeValuesInTheRow", "table.bin", "D4\x1b",
     "D" + LIST_MENU + listing("4", FIXTURE_ROWS_48_50 + zero_rows(51, 63))},
    {"EnterKeepsEveryField", "sample64.bin", "E1\r" + SEVEN_ENTERS + "nD1\x1b",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN + TYPE1_KEPT + DASHES + MORE + "n" + EDIT_MENU + "D" + LIST_MENU +
         listing("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"EditShowsInTheNextListing", "sample64.bin",
     "E1\r615\r6\r65535\r300\r8\r-2\r26\rnD1\x1b",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
         "\n    Cylinder [306] = 615\n    Head [4] = 6\n    Pre-comp [128] = 65535"
         "\n    ECC [11] = 300\n    CtrlByte [0] = 8\n    LandZone [305] = -2"
         "\n    Sect/Cyl [17] = 26" +
         DASHES + MORE + "n" + EDIT_MENU + "D" + LIST_MENU +
         // 65535 reads as -1 and ECC 300 keeps its low 8 bits, 44.
         listing("1", "\n\t  1  615   6     -1    044   8  -2    26" + SAMPLE_ROWS_2_16)},
    {"TypeNumberAskedUntilInRange", "sample64.bin",
     "E0\r64\r\r-\rx65537\r" + SEVEN_ENTERS + "n",
     "E" + TYPE_PROMPT + "0" + INVALID + TYPE_PROMPT + "64" + INVALID + TYPE_PROMPT + INVALID +
         TYPE_PROMPT + "-" + INVALID + TYPE_PROMPT + INVALID + TYPE_PROMPT + "65537" +
         TYPE1_SHOWN + TYPE1_KEPT + DASHES + MORE + "n"},
    {"NineHeadsNeedBitThree", "sample64.bin", "E1\r\r9\r\r\r\r0\r192\r8\r\r\rnD1\x1b",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
         "\n    Cylinder [306] = \n    Head [4] = 9\n    Pre-comp [128] = \n    ECC [11] = "
         "\n    CtrlByte [0] = " +
         ILLEGAL_00 + "\n    CtrlByte [0] = 0" + ILLEGAL_00 + "\n    CtrlByte [0] = 192" +
         ILLEGAL_FFC0 + "\n    CtrlByte [0] = 8\n    LandZone [305] = \n    Sect/Cyl [17] = " +
         DASHES + MORE + "n" + EDIT_MENU + "D" + LIST_MENU +
         listing("1", "\n\t  1  306   9     128   011   8  305   17" + SAMPLE_ROWS_2_16)},
    {"EightHeadsTakeControlByteZero", "sample64.bin", "E1\r\r8\r\r\r0\r\r\rn",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
         "\n    Cylinder [306] = \n    Head [4] = 8\n    Pre-comp [128] = \n    ECC [11] = "
         "\n    CtrlByte [0] = 0\n    LandZone [305] = \n    Sect/Cyl [17] = " +
         DASHES + MORE + "n"},
    {"TwoHundredHeadsCountAsNegative", "sample64.bin", "E1\r\r200\r\r\r0\r\r\rnD1\x1b",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
         "\n    Cylinder [306] = \n    Head [4] = 200\n    Pre-comp [128] = \n    ECC [11] = "
         "\n    CtrlByte [0] = 0\n    LandZone [305] = \n    Sect/Cyl [17] = " +
         DASHES + MORE + "n" + EDIT_MENU + "D" + LIST_MENU +
         listing("1", "\n\t  1  306   -56   128   011   0  305   17" + SAMPLE_ROWS_2_16)},
    {"StoredNineHeadsRefuseTheKeptControlByte", "table.bin", "E50\r\r\r\r\r\r\r24\r\r\rn",
     "E" + TYPE_PROMPT + "50" + TYPE50_SHOWN +
         "\n    Cylinder [1000] = \n    Head [9] = \n    Pre-comp [300] = \n    ECC [11] = "
         "\n    CtrlByte [0] = " +
         ILLEGAL_00 + "\n    CtrlByte [0] = " + ILLEGAL_00 + "\n    CtrlByte [0] = 24" +
         "\n    LandZone [1000] = \n    Sect/Cyl [17] = " + DASHES + MORE + "n"},
    {"CursorKeyEndsTwoFields", "sample64.bin",
     // Up arrow (00h 48h) in the cylinder field ends it and, as H, the head field.
     "E1\r" + std::string("\0H", 2) + "7\r\r\r\r\rnD1\x1b",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
         "\n    Cylinder [306] = \n    Head [4] = \n    Pre-comp [128] = 7\n    ECC [11] = "
         "\n    CtrlByte [0] = \n    LandZone [305] = \n    Sect/Cyl [17] = " +
         DASHES + MORE + "n" + EDIT_MENU + "D" + LIST_MENU +
         listing("1", "\n\t  1  306   4     7     011   0  305   17" + SAMPLE_ROWS_2_16)},
    {"ClosingQuestionTakesOnlyItsKeys", "sample64.bin",
     "E1\r" + SEVEN_ENTERS + "\x1bxy2\r" + SEVEN_ENTERS + "N",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN + TYPE1_KEPT + DASHES + MORE + MORE + MORE + "y" +
         TYPE_PROMPT + "2" +
         "\n  * Type  2: Cylinder 615, Head 4, Pre-comp 300,"
         "\n             ECC 11, CtrlByte 0, LandZone 615, Sect/Cyl 17" +
         DASHES +
         "\n    Cylinder [615] = \n    Head [4] = \n    Pre-comp [300] = \n    ECC [11] = "
         "\n    CtrlByte [0] = \n    LandZone [615] = \n    Sect/Cyl [17] = " +
         DASHES + MORE + "N"},
    {"EnterAtClosingQuestionReturns", "sample64.bin", "E1\r" + SEVEN_ENTERS + "\r",
     "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN + TYPE1_KEPT + DASHES + MORE},
};

// GoogleTest finds this through the namespace of TableCase and prints the name in failure
// messages; otherwise it would dump the object's raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TableDialogue : public InScratchDir<::testing::TestWithParam<TableCase>> {
protected:
    // The base class goes first, since the fixture's path is built from dir_. The image is written
    // afresh for every test, also for those that load a sample file.
    void SetUp() override {
        InScratchDir::SetUp();
        write_fixture(dir_ + "/table.bin");
    }
};

// What the program writes from the size menu up to the edit menu, with the echoed answers in
// between. It must match the keys OutputIsExact sends: size, F, N, then the file name and Enter.
std::string loaded(const std::string& file) {
    bool small = file.find("32") != std::string::npos;
    return SIZE_MENU + (small ? "1" : "2") + SOURCE_MENU + "F" + SPLIT_QUESTION + "N" +
           (small ? "\n    Enter ROM Image (32KB) Filename: "
                  : "\n    Enter ROM Image (64KB) Filename: ") +
           file + EDIT_MENU;
}

TEST_P(TableDialogue, OutputIsExact) {
    const TableCase& c = GetParam();
    std::string file = c.file;
    // The same test on the name as in loaded(), so that the key sent and the echo expected agree.
    std::string size = file.find("32") != std::string::npos ? "1" : "2";
    // The three Esc step back from the edit menu to the source menu, then to the size menu, then
    // out. Joining std::string values keeps the zero byte that CursorKeyEndsTwoFields sends.
    RunResult r = run_drivetab(size + "FN" + file + "\r" + c.keys + "\x1b\x1b\x1b", dir_);
    // Esc is not echoed, so the menus follow each other directly. The whole output is compared,
    // which makes a stray byte anywhere a failure.
    EXPECT_EQ(r.output, BANNER + loaded(file) + c.output + EDIT_MENU + SOURCE_MENU + SIZE_MENU);
    EXPECT_EQ(r.status, 0);
}

// Names each test after its case, as in Keys/TableDialogue.OutputIsExact/ListTypes1To16, in place
// of a running index.
INSTANTIATE_TEST_SUITE_P(Keys, TableDialogue, ::testing::ValuesIn(TABLE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// TEST_F runs this once, outside the table, so it has no parameter and must not call GetParam.
TEST_F(TableDialogue, CtrlCInAFieldEndsTheProgram) {
    RunResult r = run_drivetab("2FNsample64.bin\rE1\r5\r\x03", dir_);
    // The first field takes 5 and Ctrl-C arrives in the second. The output stops after ^C and a
    // newline, with no closing question and no menu.
    EXPECT_EQ(r.output, BANNER + loaded("sample64.bin") + "E" + TYPE_PROMPT + "1" + TYPE1_SHOWN +
                            "\n    Cylinder [306] = 5\n    Head [4] = ^C\n");
    // Leaving by Esc gives 0, so the status tells the two ways out apart.
    EXPECT_EQ(r.status, 255);
}

}  // namespace
