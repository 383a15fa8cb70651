/*
 * Runs correct_checksum on images built to a chosen sum and checks the stored byte, the printed
 * message and the new sum. Each table row becomes one named test, covering both image sizes,
 * wrap-around and the sum that needs no change.
 */
#include "image/save.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "image/checksum.h"
#include "image/test_image.h"

namespace {

// The new byte is the old one less the sum, modulo 256: 25h - 01h = 24h, 00h - 01h = FFh, and 10h
// - F0h = 20h. A first_bank of 2 leaves out everything below 8000h.
struct CorrectionCase {
    const char* name;
    int first_bank;
    uint8_t check_byte;  // at FFFFh before
    uint8_t sum;         // of the image before
    uint8_t expected;    // at FFFFh after
    const char* message;
};

const CorrectionCase k_cases[] = {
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

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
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
    // With a rest of 7Bh and a wanted sum of 01h, the difference wraps to 86h.
    t.at(0xE401) = static_cast<uint8_t>((c.sum - rest) & 0xFF);
    ASSERT_EQ(image_checksum(c.first_bank, t.image), c.sum);

    std::string output;
    // No keys are scripted, because the correction asks nothing.
    EXPECT_EQ(
        scripted_console_call("", [&] { correct_checksum(c.first_bank, t.image); }, &output), -1);
    EXPECT_EQ(output, c.message);
    EXPECT_EQ(t.at(0xFFFF), c.expected);
    EXPECT_EQ(image_checksum(c.first_bank, t.image), 0);
    EXPECT_EQ(t.at(0x0123), 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Table, ChecksumCorrection, ::testing::ValuesIn(k_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
