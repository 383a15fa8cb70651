/*
 * Runs the HEX parser and the HEX file detector over tables of short texts. The helper parse takes
 * a text through hex_begin, hex_feed and hex_finish in that order and hands back the status, the
 * line reached and the part. Each row of the parse table goes through it twice, whole and byte by
 * byte, and both passes must meet the same expectation. Wanted data counts up from zero within the
 * part, so one sequence built by run serves as the expected bytes of the rows that succeed. The
 * last test sets the parser's line counter by hand to get near 2^32.
 */
#include "image/hex_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hex_record.h"

namespace {

// Counts up from first and wraps after FFh, because the cast keeps only the low eight bits:
// run(0xF8, 16) is F8h to FFh followed by 00h to 07h. With first 0, byte i is the low byte of i,
// which is what the parse test expects at offset i of a part.
std::vector<uint8_t> run(uint8_t first, size_t count) {
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// Type 01 with no data: its bytes 00 00 00 01 sum to 1, so the checksum is FFh. It takes up one
// line of its own, which counts in the line numbers the rows expect.
const std::string END = ":00000001FF\r\n";
// Two 16-byte records fill such a part. Blocks are aligned to it, so addresses 00h to 1Fh are
// block 0 and 20h to 3Fh are block 1; a single data byte at 20h is enough to make block 1 the one
// kept.
constexpr size_t PART = 32;
// Equal to HEX_MAX_PART, so the parser's whole map of filled bytes is in use. At this size a block
// is one 64 KB bank: the row SegmentWrapFillsTheSegmentStart has its last eight bytes fall back to
// 0000h to 0007h and complete the bank, while in LinearAddressDoesNotWrap they open the next one,
// which stays nearly empty.
constexpr size_t PART_64K = 0x10000;

// Data records of size bytes (the last maybe shorter) for count bytes from
// the 16-bit address from, each byte the low byte of its address.
std::string records(unsigned from, size_t count, size_t size,
                    const std::string& line_end = "\r\n") {
    std::string text;
    // The last record takes what is left. For 65536 bytes in records of 255, 257 full records
    // cover 65535 bytes and one more record holds the single byte at FFFFh.
    for (size_t k = 0; k < count; k += size) {
        unsigned address = static_cast<unsigned>(from + k);
        text += hex_record(0, address & 0xFFFFu,
                           run(static_cast<uint8_t>(address), std::min(size, count - k)), HEX_UPPER,
                           line_end);
    }
    return text;
}

// A data record whose length byte says length though it holds data, with
// the checksum that makes its bytes sum to zero.
std::string record_claiming(uint8_t length, unsigned address, const std::vector<uint8_t>& data) {
    // Made without a line end, so that the checksum digits are the last two characters when they
    // are replaced below.
    std::string line = hex_record(0, address, data, HEX_UPPER, "");
    // The bytes the checksum covers: the claimed length, both address bytes and type 0, then the
    // data. The claimed length goes in here, not the true one, so the length is the only thing
    // wrong with the finished record.
    std::vector<uint8_t> bytes = {length, static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address), 0};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X", length);
    // The two length digits stand right after the colon, at index 1.
    line.replace(1, 2, digits);
    // For length 0Fh, address 0010h and data 10h to 1Fh the sum is 1Fh + 178h = 197h, and 100h -
    // 97h gives 69h. The outer mask turns 100h into 00h when the low byte of the sum is already
    // zero, which keeps the checksum at two digits.
    std::snprintf(digits, sizeof digits, "%02X", (0x100u - (sum & 0xFFu)) & 0xFFu);
    line.replace(line.size() - 2, 2, digits);
    return line + "\r\n";
}

// What one parse left behind. The line and the part are filled in whatever the status is, but line
// names a fault only with HEX_BAD_RECORD, and part is compared only with HEX_DONE.
struct Outcome {
    HexStatus status;
    uint64_t line;
    std::vector<uint8_t> part;
};

// Parses text for a part of part_length bytes, in one piece or a byte at a
// time.
Outcome parse(const std::string& text, bool bytewise, size_t part_length) {
    // The filler EEh does not occur in the expected bytes 00h to 1Fh of a 32-byte part, so a byte
    // the parser counted but did not store shows up in the comparison.
    std::vector<uint8_t> part(part_length, 0xEE);
    // Static because the object holds an 8192-byte map and a 521-character line buffer. The same
    // object serves one parse after another, so hex_begin has to clear what the previous row left,
    // including the state after a refused record.
    static HexParser parser;
    hex_begin(&parser, part.data(), part_length);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    HexStatus status = HEX_DONE;
    if (bytewise) {
        // Stops at the first refusal, so that parser.line still names the line at fault when it is
        // read below.
        for (size_t i = 0; i < text.size() && status == HEX_DONE; ++i)
            status = hex_feed(&parser, data + i, 1);
    } else {
        status = hex_feed(&parser, data, text.size());
    }
    // A refusal by hex_feed is final; hex_finish is asked only when the feeding went through.
    // Missing bytes, bytes given twice and a faulty last line without a line end come to light
    // there.
    if (status == HEX_DONE) status = hex_finish(&parser);
    return {status, parser.line, part};
}

// One row of the parse table. The line is compared only for HEX_BAD_RECORD, so other rows put 0
// there, and rows that leave part out get the 32-byte size. Since text is a std::string, NUL
// characters can be part of it when they are added with an explicit count.
struct ParseCase {
    const char* name;
    std::string text;
    HexStatus status;
    uint64_t line;  // of a bad record
    size_t part = PART;
};

const std::string TWO_RECORDS =
    hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0010, run(16, 16));
// Covers block 0 as TWO_RECORDS does, but with values that are not in the expected part. Combined
// with UPPER, it makes a row fail if a byte from the lower block ends up in the result, whichever
// of the two comes first.
const std::string JUNK = hex_record(0, 0x0000, std::vector<uint8_t>(16, 0xAA)) +
                         hex_record(0, 0x0010, std::vector<uint8_t>(16, 0xBB));
// The two records of TWO_RECORDS one block higher.
const std::string UPPER = hex_record(0, 0x0020, run(0, 16)) + hex_record(0, 0x0030, run(16, 16));
// The record at FFF8h of a segment: its last eight bytes wrap to 0000h.
const std::string AT_FFF8 = hex_record(0, 0xFFF8, run(0xF8, 16));

// clang-format off
const ParseCase CASES[] = {
    {"FromZero", TWO_RECORDS + END, HEX_DONE, 0},
    {"EndRecordOptional", TWO_RECORDS, HEX_DONE, 0},
    {"StartRecordsAccepted",
     TWO_RECORDS + ":00000003FD\r\n" + hex_record(3, 0, {0xF0, 0x00, 0xFF, 0xF0}) +
         hex_record(5, 0, {0, 0x0F, 0xFF, 0xF0}) + END,
     HEX_DONE, 0},
    {"LinearAddressOfTheRom",
     hex_record(4, 0, {0x00, 0x0F}) + hex_record(0, 0xFFE0, run(0, 16)) + hex_record(0, 0xFFF0, run(16, 16)) +
         END,
     HEX_DONE, 0},
    {"SegmentAddressOfTheRom",
     hex_record(2, 0, {0xF0, 0x00}) + hex_record(0, 0x1000, run(0, 16)) + hex_record(0, 0x1010, run(16, 16)) +
         END,
     HEX_DONE, 0},
    // The second record's last 16 bytes wrap to 1000:0000, far below the block.
    {"SegmentOffsetWrapsWithinTheSegment",
     hex_record(2, 0, {0x10, 0x00}) + hex_record(0, 0xFFE0, run(0, 16)) +
         hex_record(0, 0xFFF0, run(16, 32)),
     HEX_DONE, 0},
    {"SegmentWrapFillsTheSegmentStart", hex_record(2, 0, {0xF0, 0x00}) + AT_FFF8 + records(0x0008, 0xFFF0, 16) + END,
     HEX_DONE, 0, PART_64K},
    {"LinearAddressDoesNotWrap", hex_record(4, 0, {0x00, 0x0F}) + records(0x0008, 0xFFF0, 16) + AT_FFF8 + END,
     HEX_TOO_SHORT, 0, PART_64K},  // the last 8 bytes are at 100000h, a block of their own
    {"LongestRecordsCrLf", records(0, PART_64K, 255) + END, HEX_DONE, 0, PART_64K},
    {"UnevenRecordsInAnyOrder",
     hex_record(0, 0x0005, run(5, 27)) + hex_record(0, 0x0000, run(0, 5)) + END, HEX_DONE, 0},
    {"LowerCaseDigitsAndLfOnly", ":10000000000102030405060708090a0b0c0d0e0f78\n" +
                                     hex_record(0, 0x0010, run(16, 16)),
     HEX_DONE, 0},
    {"LastLineWithoutLineEnd", TWO_RECORDS + ":00000001FF", HEX_DONE, 0},
    {"LastLineEndedByLoneCr", TWO_RECORDS + ":00000001FF\r", HEX_DONE, 0},
    {"LastDataLineEndedByLoneCr", hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0010, run(16, 16), HEX_UPPER, "\r"),
     HEX_DONE, 0},
    {"CrOnly", records(0, PART, 8, "\r") + ":00000001FF\r", HEX_DONE, 0},
    {"CrOnlyLinesCounted", records(0, 24, 8, "\r") + ":0000000G1FF\r", HEX_BAD_RECORD, 4},
    {"CrCrLf", records(0, PART, 8, "\r\r\n") + ":00000001FF\r\r\n", HEX_DONE, 0},
    {"CrCrLfLinesCounted", records(0, 24, 8, "\r\r\n") + ":0000000G1FF\r\r\n", HEX_BAD_RECORD, 4},
    {"CrCrIsALineEndAndAnEmptyLine", records(0, PART, 16, "\r\r"), HEX_BAD_RECORD, 2},
    {"CrCrLastWithoutEndRecord", records(0, PART, 16, "\r") + "\r", HEX_BAD_RECORD, 3},
    {"LfOnlyLinesCounted", records(0, 24, 8, "\n") + ":0000000G1FF\n", HEX_BAD_RECORD, 4},
    {"ByteOrderMark", "\xEF\xBB\xBF" + TWO_RECORDS + END, HEX_DONE, 0},
    {"BlankLinesBeforeTheFirstRecord", "\r\n \t\r\n\n\r\r\n" + TWO_RECORDS + END, HEX_DONE, 0},
    {"LinesCountedFromTheMark", "\xEF\xBB\xBF\r\n\t\n" + hex_record(0, 0, run(0, 16)) + ":0000000G1FF\n",
     HEX_BAD_RECORD, 4},
    {"HalfAByteOrderMark", "\xEF\xBB" + TWO_RECORDS, HEX_BAD_RECORD, 1},
    {"ByteOrderMarkAfterABlankLine", "\r\n\xEF\xBB\xBF" + TWO_RECORDS, HEX_BAD_RECORD, 2},
    {"BlankBeforeTheFirstRecord", " " + TWO_RECORDS, HEX_BAD_RECORD, 1},
    {"CtrlZBeforeTheFirstRecord", "\x1A\r\n" + TWO_RECORDS, HEX_BAD_RECORD, 1},
    {"BadChecksum",
     hex_record(0, 0x0000, run(0, 16)) + ":10001000101112131415161718191A1B1C1D1E1F00\r\n" + END,
     HEX_BAD_RECORD, 2},
    {"CountNotMatchingLength", hex_record(0, 0x0000, run(0, 16)) + ":1000100010111213\r\n" + END,
     HEX_BAD_RECORD, 2},
    {"OneDigitTooMany", hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0010, run(16, 16), HEX_UPPER, "0\r\n") + END,
     HEX_BAD_RECORD, 2},
    {"OneDigitTooFew",
     hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0010, run(16, 16), HEX_UPPER, "").substr(0, 42) + "\r\n" +
         END,
     HEX_BAD_RECORD, 2},
    {"LongerThanItsLengthByte", hex_record(0, 0x0000, run(0, 16)) + record_claiming(0x0F, 0x0010, run(16, 16)) + END,
     HEX_BAD_RECORD, 2},
    {"NotADigit", TWO_RECORDS + ":0000000G1FF\r\n", HEX_BAD_RECORD, 3},
    {"EmptyLine", hex_record(0, 0x0000, run(0, 16)) + "\r\n" + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 2},
    {"BlankLine", hex_record(0, 0x0000, run(0, 16)) + " \r\n" + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 2},
    {"BlanksAfterADataRecord", hex_record(0, 0x0000, run(0, 16), HEX_UPPER, " \r\n") + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 1},
    {"NulBeforeTheEnd", TWO_RECORDS + std::string(1, '\0') + END, HEX_BAD_RECORD, 3},
    {"LoneCarriageReturn", TWO_RECORDS + ":00000001FF\r:00000001FF\n", HEX_DONE, 0},
    {"OverlongLine", TWO_RECORDS + ":" + std::string(600, '0') + "\n", HEX_BAD_RECORD, 3},
    {"UnknownType", TWO_RECORDS + hex_record(6, 0, {}) + END, HEX_BAD_RECORD, 3},
    {"ExtendedAddressOfWrongLength", hex_record(4, 0, {0x0F}) + TWO_RECORDS, HEX_BAD_RECORD, 1},
    {"ShortFile", hex_record(0, 0x0000, run(0, 16)) + END, HEX_TOO_SHORT, 0},
    {"LastByteMissing", records(0, PART - 1, 16) + END, HEX_TOO_SHORT, 0},
    {"FirstByteMissing", records(1, PART - 1, 16) + END, HEX_TOO_SHORT, 0},
    {"Gap", hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0018, run(24, 8)) + END, HEX_TOO_SHORT, 0},
    // The block holding the highest data address is the part; data below it is skipped.
    {"ByteAboveThePartMovesTheBlock", TWO_RECORDS + hex_record(0, 0x0020, {0x55}) + END, HEX_TOO_SHORT, 0},
    {"HighestBlockAfterALowerOne", JUNK + UPPER + END, HEX_DONE, 0},
    {"HighestBlockBeforeALowerOne", UPPER + JUNK + END, HEX_DONE, 0},
    {"RecordCrossingIntoTheBlock",
     hex_record(0, 0x0010, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                            0xAA, 0xAA, 0xAA, 0x00, 0x01}) +
         hex_record(0, 0x0022, run(2, 30)) + END,
     HEX_DONE, 0},
    {"ByteGivenTwice", TWO_RECORDS + hex_record(0, 0x001F, {0x1F}) + END, HEX_BAD_RECORD, 3},
    {"FirstByteGivenTwiceNamed",
     TWO_RECORDS + hex_record(0, 0x001F, {0x1F}) + hex_record(0, 0x0000, {0x00}) + END, HEX_BAD_RECORD, 3},
    {"ByteGivenTwiceBeforeAHigherBlock", JUNK + JUNK + UPPER + END, HEX_DONE, 0},
    {"ByteGivenTwiceBelowTheBlock", UPPER + JUNK + JUNK + END, HEX_DONE, 0},
    {"DataAfterTheEnd", hex_record(0, 0x0000, run(0, 16)) + END + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 3},
    // After the end record: blank lines, blanks, Ctrl-Z, NUL and end records are ignored.
    {"BlankLinesAfterTheEnd", TWO_RECORDS + END + "\r\n\n\r\r\n", HEX_DONE, 0},
    {"BlanksAfterTheEnd", TWO_RECORDS + END + " \t \r\n\t\n   ", HEX_DONE, 0},
    {"CtrlZAfterTheEnd", TWO_RECORDS + END + "\x1A", HEX_DONE, 0},
    {"CtrlZOnTheEndLine", TWO_RECORDS + ":00000001FF\x1A", HEX_DONE, 0},
    {"NulPaddingAfterTheEnd", TWO_RECORDS + ":00000001FF" + std::string(2000, '\0'), HEX_DONE, 0},
    {"EndRecordsRepeated", TWO_RECORDS + END + END + " \t:00000001FF\x1A \r\n:00000001ff\n", HEX_DONE, 0},
    {"AnythingAfterTheEnd", TWO_RECORDS + END + "\r\n x\r\n", HEX_BAD_RECORD, 5},
    {"TextAfterTheEndRecordOnItsLine", TWO_RECORDS + ":00000001FF \x1Ax\r\n", HEX_BAD_RECORD, 3},
    {"TwoRecordsOnALine", TWO_RECORDS + END + ":00000001FF :00000001FF\r\n", HEX_BAD_RECORD, 4},
    {"BadEndRecordAfterTheEnd", TWO_RECORDS + END + "\x1A:00000001FE\r\n", HEX_BAD_RECORD, 4},
    {"StartRecordAfterTheEnd", TWO_RECORDS + END + ":00000003FD\r\n", HEX_BAD_RECORD, 4},
};
// clang-format on

class HexParse : public ::testing::TestWithParam<ParseCase> {};

// Both passes are held to the same row, so a result may not depend on how the file is cut into
// pieces.
TEST_P(HexParse, StatusLineAndBytes) {
    const ParseCase& c = GetParam();
    // The byte-by-byte pass splits the byte-order mark, CR LF pairs and records between calls, so
    // the parser must carry its place in each of them from one hex_feed to the next.
    for (bool bytewise : {false, true}) {
        Outcome got = parse(c.text, bytewise, c.part);
        EXPECT_EQ(got.status, c.status) << (bytewise ? "byte by byte" : "in one piece");
        if (c.status == HEX_BAD_RECORD) {
            EXPECT_EQ(got.line, c.line);
        }
        // With any other status the part may be incomplete or hold bytes of a block that was given
        // up, so its contents are not compared.
        if (c.status == HEX_DONE) {
            // A row that expects HEX_DONE must therefore hold the value n mod 256 at offset n of
            // its highest block, wherever that block lies: UPPER puts 00h at address 20h, which is
            // offset 0 of block 1.
            EXPECT_EQ(got.part, run(0, c.part));
        }
    }
}

// The row's name becomes part of the test's name, so names must be unique within the table and use
// only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, HexParse, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// One start of a file and the verdict on it. A start with a NUL in it has to be built with an
// explicit length, as BinaryAfterColon does with 6, because a plain literal would end at the NUL
// and leave only the colon.
struct DetectCase {
    const char* name;
    std::string start;
    bool detected;
};

// clang-format off
const DetectCase DETECT_CASES[] = {
    {"OwnDataRecord", ":1000000000000000000000000000000000000000F0\r\n", true},
    {"EndRecordLfOnly", ":00000001FF\n:", true},
    // The longest record there is: 255 data bytes, 521 characters.
    {"LongestRecord", hex_record(0, 0x0000, run(0, 255)), true},
    {"LongestRecordAfterAByteOrderMark", "\xEF\xBB\xBF\r\n" + hex_record(0, 0x0000, run(1, 255)), true},
    {"LowerCaseAndBadChecksum", ":02000004000fab\r\n", true},
    {"NoLineEnd", ":00000001FF", false},
    {"CrOnly", ":00000001FF\r", true},
    {"ByteOrderMark", "\xEF\xBB\xBF:00000001FF\r\n", true},
    {"BlankLinesFirst", "\r\n \t\n\r\r\n:00000001FF\n", true},
    {"ByteOrderMarkAndBlankLines", "\xEF\xBB\xBF\r\n\r\n:00000001FF\r\n", true},
    {"ByteOrderMarkAfterABlankLine", "\n\xEF\xBB\xBF:00000001FF\n", false},
    {"OnlyBlankLines", "\r\n\r\n \n", false},
    {"CtrlZFirst", "\x1A:00000001FF\n", false},
    {"OneDigitTooMany", ":00000001FF0\n", false},
    {"OneDigitTooFew", ":00000001F\n", false},
    {"CountNotMatchingLength", ":0200000001FF\r\n", false},
    {"BinaryAfterColon", std::string(":\x00\xFC\x10\r\n", 6), false},
    {"BlankFirst", " :00000001FF\n", false},
    {"LineEndOnly", "\r\n", false},
    {"Empty", "", false},
};
// clang-format on

class HexDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(HexDetect, FirstLineDecides) {
    const DetectCase& c = GetParam();
    // The size is passed along with the pointer, so NUL characters count as data, and the
    // terminating zero of the string is never offered as part of the file.
    EXPECT_EQ(hex_file_detected(reinterpret_cast<const uint8_t*>(c.start.data()), c.start.size()),
              c.detected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexDetect, ::testing::ValuesIn(DETECT_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Line numbers are counted in 64 bits: past 2^32 lines, as in a file with
// billions of blank lines after its end record, they still name the line.
TEST(HexLines, CountedPastTwoToThe32) {
    // Left unset, since this test looks only at statuses and the line number.
    uint8_t part[PART];
    static HexParser parser;
    hex_begin(&parser, part, PART);
    const std::string start = TWO_RECORDS + END;
    // Takes the parser past the end record, where blank lines are allowed in any number. If this
    // failed, the results below would say nothing about counting, so the test stops here.
    ASSERT_EQ(hex_feed(&parser, reinterpret_cast<const uint8_t*>(start.data()), start.size()),
              HEX_DONE);
    // Stands in for feeding over four billion line ends. The text before it ended in a full CR LF,
    // so the parser is at the start of a line and the next LF closes a blank line of its own.
    parser.line = 0xFFFFFFFFu;
    const std::string rest = "\n\nx\n";
    EXPECT_EQ(hex_feed(&parser, reinterpret_cast<const uint8_t*>(rest.data()), rest.size()),
              HEX_BAD_RECORD);
    EXPECT_EQ(parser.line, 0x100000001u);
}

}  // namespace
