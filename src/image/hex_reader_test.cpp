#include "image/hex_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex_record.h"

namespace {

std::vector<uint8_t> run(uint8_t first, size_t count) {
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

const std::string END = ":00000001FF\r\n";
constexpr size_t PART = 32;

struct Outcome {
    HexStatus status;
    int line;
    std::vector<uint8_t> part;
};

// Parses text for a 32-byte part, in one piece or a byte at a time.
Outcome parse(const std::string& text, bool bytewise) {
    std::vector<uint8_t> part(PART, 0xEE);
    static HexParser parser;
    hex_begin(&parser, part.data(), PART);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    HexStatus status = HEX_DONE;
    if (bytewise) {
        for (size_t i = 0; i < text.size() && status == HEX_DONE; ++i)
            status = hex_feed(&parser, data + i, 1);
    } else {
        status = hex_feed(&parser, data, text.size());
    }
    if (status == HEX_DONE) status = hex_finish(&parser);
    return {status, parser.line, part};
}

struct ParseCase {
    const char* name;
    std::string text;
    HexStatus status;
    int line;  // of a bad record
};

const std::string TWO_RECORDS = hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0010, run(16, 16));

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
    {"SegmentOffsetWrapsWithinTheSegment",
     hex_record(2, 0, {0x10, 0x00}) + hex_record(0, 0xFFF0, run(16, 16)) + hex_record(0, 0x0000, run(0, 16)),
     HEX_BAD_RECORD, 3},  // F0h-FFh and 00h-0Fh of segment 1000h: two blocks
    {"UnevenRecordsInAnyOrder",
     hex_record(0, 0x0005, run(5, 27)) + hex_record(0, 0x0000, run(0, 5)) + END, HEX_DONE, 0},
    {"LowerCaseDigitsAndLfOnly", ":10000000000102030405060708090a0b0c0d0e0f78\n" +
                                     hex_record(0, 0x0010, run(16, 16)),
     HEX_DONE, 0},
    {"LastLineWithoutLineEnd", TWO_RECORDS + ":00000001FF", HEX_DONE, 0},
    {"BadChecksum",
     hex_record(0, 0x0000, run(0, 16)) + ":10001000101112131415161718191A1B1C1D1E1F00\r\n" + END,
     HEX_BAD_RECORD, 2},
    {"CountNotMatchingLength", hex_record(0, 0x0000, run(0, 16)) + ":1000100010111213\r\n" + END,
     HEX_BAD_RECORD, 2},
    {"NotADigit", TWO_RECORDS + ":0000000G1FF\r\n", HEX_BAD_RECORD, 3},
    {"EmptyLine", hex_record(0, 0x0000, run(0, 16)) + "\r\n" + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 2},
    {"LoneCarriageReturn", TWO_RECORDS + ":00000001FF\r:00000001FF\n", HEX_BAD_RECORD, 3},
    {"OverlongLine", TWO_RECORDS + ":" + std::string(600, '0') + "\n", HEX_BAD_RECORD, 3},
    {"UnknownType", TWO_RECORDS + hex_record(6, 0, {}) + END, HEX_BAD_RECORD, 3},
    {"ExtendedAddressOfWrongLength", hex_record(4, 0, {0x0F}) + TWO_RECORDS, HEX_BAD_RECORD, 1},
    {"ShortFile", hex_record(0, 0x0000, run(0, 16)) + END, HEX_TOO_SHORT, 0},
    {"Gap", hex_record(0, 0x0000, run(0, 16)) + hex_record(0, 0x0018, run(24, 8)) + END, HEX_TOO_SHORT, 0},
    {"AddressOutsideThePart", TWO_RECORDS + hex_record(0, 0x0020, {0x55}) + END, HEX_BAD_RECORD, 3},
    {"RecordCrossingTheBlock", hex_record(0, 0x0010, run(16, 20)) + END, HEX_BAD_RECORD, 1},
    {"ByteGivenTwice", TWO_RECORDS + hex_record(0, 0x001F, {0x1F}) + END, HEX_BAD_RECORD, 3},
    {"DataAfterTheEnd", hex_record(0, 0x0000, run(0, 16)) + END + hex_record(0, 0x0010, run(16, 16)),
     HEX_BAD_RECORD, 3},
    {"AnythingAfterTheEnd", TWO_RECORDS + END + "\r\n", HEX_BAD_RECORD, 4},
};

class HexParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HexParse, StatusLineAndBytes) {
    const ParseCase& c = GetParam();
    for (bool bytewise : {false, true}) {
        Outcome got = parse(c.text, bytewise);
        EXPECT_EQ(got.status, c.status) << (bytewise ? "byte by byte" : "in one piece");
        if (c.status == HEX_BAD_RECORD) {
            EXPECT_EQ(got.line, c.line);
        }
        if (c.status == HEX_DONE) {
            EXPECT_EQ(got.part, run(0, PART));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HexParse, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

struct DetectCase {
    const char* name;
    std::string start;
    bool detected;
};

const DetectCase DETECT_CASES[] = {
    {"OwnDataRecord", ":1000000000000000000000000000000000000000F0\r\n", true},
    {"EndRecordLfOnly", ":00000001FF\n:", true},
    {"LowerCaseAndBadChecksum", ":02000004000fab\r\n", true},
    {"NoLineEnd", ":00000001FF", false},
    {"CountNotMatchingLength", ":0200000001FF\r\n", false},
    {"BinaryAfterColon", std::string(":\x00\xFC\x10\r\n", 6), false},
    {"BlankFirst", " :00000001FF\n", false},
    {"LineEndOnly", "\r\n", false},
    {"Empty", "", false},
};

class HexDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(HexDetect, FirstLineDecides) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(hex_file_detected(reinterpret_cast<const uint8_t*>(c.start.data()), c.start.size()),
              c.detected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexDetect, ::testing::ValuesIn(DETECT_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
