#include "image/checksum.h"

#include <gtest/gtest.h>

#include <vector>

#include "checksum_cases.h"
#include "test_image.h"

namespace {

TEST(Checksum, SumsBanksInUseModulo256) {
    TestImage t;
    // The four bytes add up to 0x205, of which the sum keeps 0x05.
    t.at(0x0000) = 0x80;
    t.at(0x7FFF) = 0x80;
    t.at(0x8000) = 0xF0;
    t.at(0xFFFF) = 0x15;
    EXPECT_EQ(image_checksum(0, t.image), (0x80 + 0x80 + 0xF0 + 0x15) & 0xFF);
    // Banks 0 and 1 take no part in a 32 KB image.
    EXPECT_EQ(image_checksum(2, t.image), (0xF0 + 0x15) & 0xFF);
}

// Banks need not start on a 16-byte boundary (the sample writer points
// them into one buffer): every byte counts, those before and after the
// part added 16 at a time too.
TEST(Checksum, BanksStartingAnywhereCountEveryByte) {
    std::vector<uint8_t> buffer(BANK_COUNT * BANK_SIZE + 16);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + i / 251);
    for (size_t offset = 0; offset < 16; ++offset) {
        RomImage image{};
        unsigned expected = 0;
        for (int b = 0; b < BANK_COUNT; ++b) {
            image.bank[b] = buffer.data() + offset + static_cast<size_t>(b) * BANK_SIZE;
            for (int i = 0; i < BANK_SIZE; ++i) expected += image.bank[b][i];
        }
        EXPECT_EQ(image_checksum(0, image), static_cast<int>(expected & 0xFF))
            << "offset " << offset;
    }
}

TEST(CheckImage, ZeroImageWithModelAndCheckByteIsValid) {
    TestImage t;
    t.at(0xFFFE) = 0xFC;
    // 0xFC + 0x04 = 0x100, which is zero modulo 256.
    t.at(0xFFFF) = 0x04;
    ImageCheck check = check_image(0, t.image);
    EXPECT_EQ(check.fault, IMAGE_VALID);
    EXPECT_EQ(check.sum, 0);
}

TEST(CheckImage, WrongModelByteIsRejectedWhateverTheSum) {
    TestImage t;
    t.at(0xFFFE) = 0xFD;
    t.at(0xFFFF) = 0x03;  // sums to zero, still not an AT
    EXPECT_EQ(check_image(0, t.image).fault, IMAGE_NOT_AT);
    t.at(0xFFFF) = 0x04;  // and with a wrong sum too
    EXPECT_EQ(check_image(0, t.image).fault, IMAGE_NOT_AT);
}

TEST(CheckImage, BadSumComesWithTheSum) {
    for (int extra : {10, 7, 0xA3, 1, 0xFF}) {
        TestImage t;
        t.at(0xFFFE) = 0xFC;
        t.at(0xFFFF) = 0x04;
        // The image summed to zero without this byte, so the sum reported must be the byte itself.
        t.at(0x1234) = static_cast<uint8_t>(extra);
        ImageCheck check = check_image(0, t.image);
        EXPECT_EQ(check.fault, IMAGE_BAD_SUM) << extra;
        EXPECT_EQ(check.sum, extra);
    }
}

TEST(CheckImage, LowBanksDoNotCountFor32K) {
    TestImage t;
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = 0x04;
    t.at(0x0100) = 0x55;  // bank 0: outside a 32 KB image
    EXPECT_EQ(check_image(2, t.image).fault, IMAGE_VALID);
    ImageCheck whole = check_image(0, t.image);
    EXPECT_EQ(whole.fault, IMAGE_BAD_SUM);
    EXPECT_EQ(whole.sum, 0x55);
}

class ChecksumCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(ChecksumCorrection, OldAndNewByteAndZeroSum) {
    const CorrectionCase& c = GetParam();
    TestImage t;
    t.at(0x0123) = 0x5A;  // outside a 32 KB image, so it must not count there
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = c.check_byte;
    // One more byte brings the image to the wanted sum.
    int rest = image_checksum(c.first_bank, t.image);
    // Offset 0xE401 is in the last bank, so it counts for both sizes. For LargeSum, rest is 0xFC +
    // 0x10 = 0x0C modulo 256, and 0xF0 - 0x0C = 0xE4 is stored.
    t.at(0xE401) = static_cast<uint8_t>((c.sum - rest) & 0xFF);
    ASSERT_EQ(image_checksum(c.first_bank, t.image), c.sum);

    ChecksumFix fix = correct_checksum(c.first_bank, t.image);
    EXPECT_EQ(fix.old_byte, c.check_byte);
    EXPECT_EQ(fix.new_byte, c.expected);
    EXPECT_EQ(t.at(0xFFFF), c.expected);
    EXPECT_EQ(image_checksum(c.first_bank, t.image), 0);
    EXPECT_EQ(t.at(0x0123), 0x5A);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ChecksumCorrection, ::testing::ValuesIn(CORRECTION_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
