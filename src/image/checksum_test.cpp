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
    } cases[] = {{10, "0xa"}, {7, "0x7"}, {0xA3, "0xa3"}};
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

}  // namespace
