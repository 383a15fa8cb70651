// The drive-type table through the built program: listings of every range,
// the row layout with wide and negative values, and the entry editor's
// prompts, defaults, refusals and effect on the next listing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogue_steps.h"
#include "run_program.h"
#include "sample_image.h"

namespace {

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
    std::string rows;
    for (int t = first; t <= last; ++t)
        rows += std::string("\n\t ") + (t < 10 ? " " : "") + std::to_string(t) +
                "  0     0     0     000   0  0      0";
    return rows;
}

// D, then a listing chosen with key and shown with rows, and Esc: back at
// the edit menu.
Steps listed(const std::string& key, const std::string& rows) {
    return {key, key + HEADING + rows + "\n" + LIST_MENU};
}
const Steps LIST_CHOICE = {"D", "D" + LIST_MENU};
Steps display(const std::string& key, const std::string& rows) {
    return LIST_CHOICE + listed(key, rows) + Steps{"\x1b", ""} + AT_EDIT_MENU;
}

// A record's values as its fields show them: cylinders, heads, precomp,
// ECC, control byte, landing zone, sectors.
using Record = std::array<const char*, 7>;
const char* const FIELD_NAMES[7] = {"Cylinder", "Head",     "Pre-comp", "ECC",
                                    "CtrlByte", "LandZone", "Sect/Cyl"};
const Record TYPE1 = {"306", "4", "128", "11", "0", "305", "17"};
const Record TYPE2 = {"615", "4", "300", "11", "0", "615", "17"};
const Record TYPE50 = {"1000", "9", "300", "11", "0", "1000", "17"};

// A number typed at the type prompt and ended with end; what follows it.
Steps type_number(const std::string& typed, const std::string& after,
                  const std::string& end = "\r") {
    return {typed + end, TYPE_PROMPT + typed + after};
}
// The record of type as the editor shows it before its fields.
std::string shown(int type, const Record& r) {
    return std::string("\n  * Type ") + (type < 10 ? " " : "") + std::to_string(type) +
           ": Cylinder " + r[0] + ", Head " + r[1] + ", Pre-comp " + r[2] + ",\n             ECC " +
           r[3] + ", CtrlByte " + r[4] + ", LandZone " + r[5] + ", Sect/Cyl " + r[6] + DASHES;
}
// E and the type number typed, its record shown.
Steps edit(int type, const Record& r) {
    return Steps{"E", "E"} + type_number(std::to_string(type), shown(type, r));
}
// Field i with its default from r, typed and ended with end.
Steps field(const Record& r, int i, const std::string& typed, const std::string& end = "\r") {
    return {typed + end, "\n    " + std::string(FIELD_NAMES[i]) + " [" + r[i] + "] = " + typed};
}
// The fields from first on, each typed as given and ended with Enter.
Steps fields(const Record& r, const std::vector<std::string>& typed, int first = 0) {
    Steps steps;
    for (size_t k = 0; k < typed.size(); ++k)
        steps = steps + field(r, first + static_cast<int>(k), typed[k]);
    return steps;
}
Steps keep_all(const Record& r) { return fields(r, {"", "", "", "", "", "", ""}); }

const Steps REFUSED_00 = {"", ILLEGAL_00};
const Steps REFUSED_FFC0 = {"", ILLEGAL_FFC0};
// The closing question after the last field, answered n: at the edit menu.
const Steps NO_MORE = Steps{"n", DASHES + EDIT_MORE + "n"} + AT_EDIT_MENU;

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
const std::string FIXTURE_ROWS_48_50 =
    "\n\t 48  10000  15    -1    005   8  10001  17"
    "\n\t 49  -25536  -56   -32768  -01 -64  32767 -128"
    "\n\t 50  1000  9     300   011   0  1000  17";

void write_fixture(const std::string& path) {
    std::vector<uint8_t> image(SAMPLE_IMAGE_SPAN);
    make_sample_image(0, image.data());
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i)
            image[static_cast<size_t>(0xE401 + (47 + k) * 16 + i)] = FIXTURE_TYPES[k][i];
    unsigned sum = 0;
    for (int o = 0; o < 0xFFFF; ++o) sum += image[static_cast<size_t>(o)];
    image[0xFFFF] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
    write_sample_file(path, 0, image.data(), PART_WHOLE);
}

// The steps after a good load of file, back at the edit menu; every case
// then leaves with three Esc.
struct TableCase {
    const char* name;
    const char* file;
    Steps steps;
};

// clang-format off
const TableCase TABLE_CASES[] = {
    {"ListTypes1To16", "sample64.bin", display("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"ListTypes17To32", "sample64.bin", display("2", SAMPLE_ROWS_17_23 + zero_rows(24, 32))},
    {"ListTypes33To47HasFifteenRows", "sample64.bin", display("3", zero_rows(33, 47))},
    {"ListTypes48To63HasSixteenRows", "sample64.bin", display("4", zero_rows(48, 63))},
    {"ListAsOftenAsWantedUntilEnter", "sample64.bin",
     Steps{"d", "d" + LIST_MENU} + listed("3", zero_rows(33, 47)) + Steps{"x", LIST_MENU} +
         listed("4", zero_rows(48, 63)) + Steps{"\r", ""} + AT_EDIT_MENU},
    {"ThirtyTwoKImageHasTheSameTable", "sample32.bin", display("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"WideAndNegativeValuesInTheRow", "table.bin",
     display("4", FIXTURE_ROWS_48_50 + zero_rows(51, 63))},
    {"EnterKeepsEveryField", "sample64.bin",
     edit(1, TYPE1) + keep_all(TYPE1) + NO_MORE + display("1", TYPE1_ROW + SAMPLE_ROWS_2_16)},
    {"EditShowsInTheNextListing", "sample64.bin",
     edit(1, TYPE1) + fields(TYPE1, {"615", "6", "65535", "300", "8", "-2", "26"}) + NO_MORE +
         // 65535 reads as -1 and ECC 300 keeps its low 8 bits, 44.
         display("1", "\n\t  1  615   6     -1    044   8  -2    26" + SAMPLE_ROWS_2_16)},
    {"TypeNumberAskedUntilInRange", "sample64.bin",
     Steps{"E", "E"} + type_number("0", INVALID_TYPE) + type_number("64", INVALID_TYPE) +
         type_number("", INVALID_TYPE) + type_number("-", INVALID_TYPE) + type_number("", INVALID_TYPE, "x") +
         type_number("65537", shown(1, TYPE1)) + keep_all(TYPE1) + NO_MORE},
    {"NineHeadsNeedBitThree", "sample64.bin",
     edit(1, TYPE1) + fields(TYPE1, {"", "9", "", "", ""}) + REFUSED_00 + field(TYPE1, 4, "0") +
         REFUSED_00 + field(TYPE1, 4, "192") + REFUSED_FFC0 + fields(TYPE1, {"8", "", ""}, 4) +
         NO_MORE + display("1", "\n\t  1  306   9     128   011   8  305   17" + SAMPLE_ROWS_2_16)},
    {"EightHeadsTakeControlByteZero", "sample64.bin",
     edit(1, TYPE1) + fields(TYPE1, {"", "8", "", "", "0", "", ""}) + NO_MORE},
    {"TwoHundredHeadsCountAsNegative", "sample64.bin",
     edit(1, TYPE1) + fields(TYPE1, {"", "200", "", "", "0", "", ""}) + NO_MORE +
         display("1", "\n\t  1  306   -56   128   011   0  305   17" + SAMPLE_ROWS_2_16)},
    {"StoredNineHeadsRefuseTheKeptControlByte", "table.bin",
     edit(50, TYPE50) + fields(TYPE50, {"", "", "", "", ""}) + REFUSED_00 +
         field(TYPE50, 4, "") + REFUSED_00 + fields(TYPE50, {"24", "", ""}, 4) + NO_MORE},
    {"CursorKeyEndsTwoFields", "sample64.bin",
     // Up arrow (00h 48h) in the cylinder field ends it and, as H, the head field.
     edit(1, TYPE1) + field(TYPE1, 0, "", std::string("\0", 1)) + field(TYPE1, 1, "", "H") +
         fields(TYPE1, {"7", "", "", "", ""}, 2) + NO_MORE +
         display("1", "\n\t  1  306   4     7     011   0  305   17" + SAMPLE_ROWS_2_16)},
    {"ClosingQuestionTakesOnlyItsKeys", "sample64.bin",
     edit(1, TYPE1) + keep_all(TYPE1) + Steps{"\x1bxy", DASHES + EDIT_MORE + EDIT_MORE + EDIT_MORE + "y"} +
         type_number("2", shown(2, TYPE2)) + keep_all(TYPE2) +
         Steps{"N", DASHES + EDIT_MORE + "N"} + AT_EDIT_MENU},
    {"EnterAtClosingQuestionReturns", "sample64.bin",
     edit(1, TYPE1) + keep_all(TYPE1) + Steps{"\r", DASHES + EDIT_MORE} + AT_EDIT_MENU},
};
// clang-format on

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TableDialogue : public InScratchDir<::testing::TestWithParam<TableCase>> {
protected:
    void SetUp() override {
        InScratchDir::SetUp();
        write_fixture(dir_ + "/table.bin");
    }
};

// A whole image file loaded at the start: at the edit menu.
Steps loaded(const std::string& file) {
    return start_with(file.find("32") != std::string::npos ? 32 : 64, file);
}

TEST_P(TableDialogue, OutputIsExact) {
    const TableCase& c = GetParam();
    Steps session = loaded(c.file) + c.steps + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, TableDialogue, ::testing::ValuesIn(TABLE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(TableDialogue, CtrlCInAFieldEndsTheProgram) {
    Steps session = loaded("sample64.bin") + edit(1, TYPE1) + field(TYPE1, 0, "5") +
                    field(TYPE1, 1, "", "\x03") + Steps{"", "^C\n"};
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_EQ(r.status, 255);
}

}  // namespace
