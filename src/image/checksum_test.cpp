#include "image/checksum.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "image/test_image.h"

namespace {

struct Validation {
    int status;
    std::string output;
};

Validation validate(int first_bank, TestImage& t) {
    Validation v{-1, ""};
    scripted_console_call("", [&] { v.status = validate_image(first_bank, t.image); }, &v.output);
    return v;
}

TEST(Checksum, SumsBanksInUseModulo256) {
    TestImage t;
    t.at(0x0000) = 0x80;
    t.at(0x7FFF) = 0x80;
    t.at(0x8000) = 0xF0;
    t.at(0xFFFF) = 0x15;
    EXPECT_EQ(image_checksum(0, t.image), (0x80 + 0x80 + 0xF0 + 0x15) & 0xFF);
    // Banks 0 and 1 take no part in a 32 KB image.
    EXPECT_EQ(image_checksum(2, t.image), (0xF0 + 0x15) & 0xFF);
}

TEST(Validate, ZeroImageWithModelAndCheckByteIsValid) {
    TestImage t;
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = 0x04;
    Validation v = validate(0, t);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.output, "");
}

TEST(Validate, WrongModelByteIsRejectedWhateverTheSum) {
    TestImage t;
    t.at(0xFFFE) = 0xFD;
    t.at(0xFFFF) = 0x03;  // sums to zero, still not an AT
    Validation v = validate(0, t);
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.output, "\n\a? Not an IBM PC/AT or Compatible BIOS\n");
}

TEST(Validate, BadSumIsShownInLowerCaseHex) {
    const struct {
        int extra;
        const char* shown;
    } cases[] = {{10, "0xa"}, {7, "0x7"}, {0xA3, "0xa3"}, {1, "0x1"}, {0xFF, "0xff"}};
    for (const auto& c : cases) {
        TestImage t;
        t.at(0xFFFE) = 0xFC;
        t.at(0xFFFF) = 0x04;
        t.at(0x1234) = static_cast<uint8_t>(c.extra);
        Validation v = validate(0, t);
        EXPECT_EQ(v.status, 1);
        EXPECT_EQ(v.output, std::string("\n\a? ROM Image Checksum Error (") + c.shown + ")\n");
    }
}

TEST(Validate, LowBanksDoNotCountFor32K) {
    TestImage t;
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = 0x04;
    t.at(0x0100) = 0x55;  // bank 0: outside a 32 KB image
    EXPECT_EQ(validate(2, t).status, 0);
    EXPECT_EQ(validate(0, t).output, "\n\a? ROM Image Checksum Error (0x55)\n");
}

struct CorrectionCase {
    const char* name;
    int first_bank;
    uint8_t check_byte;  // at FFFFh before
    uint8_t sum;         // of the image before
    uint8_t expected;    // at FFFFh after
    const char* message;
};

const CorrectionCase CORRECTION_CASES[] = {
    {"SixtyFourK", 0, 0x25, 0x01, 0x24,
     "\n  BIOS Checksum Byte (@F000:FFFF) Modified (0x25 -> 0x24)"},
    {"ThirtyTwoKIsSegmentF800", 2, 0x25, 0x01, 0x24,
     "\n  BIOS Checksum Byte (@F800:FFFF) Modified (0x25 -> 0x24)"},
    {"WrapsBelowZero", 0, 0x00, 0x01, 0xFF,
     "\n  BIOS Checksum Byte (@F000:FFFF) Modified (0x00 -> 0xFF)"},
    {"LargeSum", 2, 0x10, 0xF0, 0x20,
     "\n  BIOS Checksum Byte (@F800:FFFF) Modified (0x10 -> 0x20)"},
    {"ZeroSumIsLeftAlone", 0, 0x04, 0x00, 0x04, ""},
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class ChecksumCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(ChecksumCorrection, ByteMessageAndZeroSum) {
    const CorrectionCase& c = GetParam();
    TestImage t;
    t.at(0x0123) = 0x5A;  // outside a 32 KB image, so it must not count there
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = c.check_byte;
    // One more byte brings the image to the wanted sum.
    int rest = image_checksum(c.first_bank, t.image);
    t.at(0xE401) = static_cast<uint8_t>((c.sum - rest) & 0xFF);
    ASSERT_EQ(image_checksum(c.first_bank, t.image), c.sum);

    std::string output;
    EXPECT_EQ(
        scripted_console_call("", [&] { correct_checksum(c.first_bank, t.image); }, &output), -1);
    EXPECT_EQ(output, c.message);
    EXPECT_EQ(t.at(0xFFFF), c.expected);
    EXPECT_EQ(image_checksum(c.first_bank, t.image), 0);
    EXPECT_EQ(t.at(0x0123), 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Table, ChecksumCorrection, ::testing::ValuesIn(CORRECTION_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
