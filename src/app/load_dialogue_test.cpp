// The messages of loading, each from the status the image library gives,
// with the name as typed.
#include "app/load_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "dialogue_texts.h"
#include "file_bytes.h"
#include "hex_record.h"
#include "prerequisites.h"
#include "sample_image.h"
#include "scripted_console.h"
#include "temp_dir.h"
#include "test_image.h"

namespace {

Said validate(int first_bank, TestImage& t) {
    return said_by([&] { return validate_image(first_bank, t.image); });
}

TEST(ValidateImageMessages, ValidImageSaysNothing) {
    TestImage t;
    // 0xFC + 0x04 = 0x100, which is zero in eight bits, so these two bytes alone make a valid
    // image.
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = 0x04;
    Said said = validate(0, t);
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.output, "");
}

TEST(ValidateImageMessages, WrongModelByte) {
    TestImage t;
    t.at(0xFFFE) = 0xFD;
    t.at(0xFFFF) = 0x03;  // sums to zero, still not an AT
    Said said = validate(0, t);
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.output, NOT_AN_AT);
}

// The bytes 0xFC and 0x04 cancel out, so the extra byte is the whole sum: 0xFC + 0x04 + 0xA3 =
// 0x1A3, shown as 0xa3.
TEST(ValidateImageMessages, BadSumIsShownInLowerCaseHex) {
    const struct {
        int first_bank;
        int extra;
        const char* shown;
    } cases[] = {
        {0, 10, "0xa"}, {0, 7, "0x7"}, {2, 0xA3, "0xa3"}, {0, 1, "0x1"}, {2, 0xFF, "0xff"}};
    for (const auto& c : cases) {
        TestImage t;
        t.at(0xFFFE) = 0xFC;
        t.at(0xFFFF) = 0x04;
        // Offset 0x9234 is above 0x8000, so it counts in the 32 KB cases (first bank 2) as well as
        // in the 64 KB ones.
        t.at(0x9234) = static_cast<uint8_t>(c.extra);
        Said said = validate(c.first_bank, t);
        EXPECT_EQ(said.status, 1);
        std::string message = CHECKSUM_ERROR;
        // The expected text is the message's format string with its placeholder replaced by the
        // digits.
        EXPECT_EQ(said.output, message.replace(message.find("0x%x"), 4, c.shown));
    }
}

class LoadMessages : public InTempDir<> {
protected:
    Said load(int first_bank, TestImage& t, const std::string& name) {
        return said_by(
            [&] { return load_image_file(first_bank, t.image, PART_WHOLE, name.c_str()); });
    }
};

TEST_F(LoadMessages, EachFailureIsToldWithTheName) {
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    // One byte less than a 32 KB part needs.
    ASSERT_TRUE(write_file(path("short.bin"), std::string(0x8000 - 1, 'x')));
    std::string hex;
    for (unsigned a = 0; a < 0x8000; a += 16)
        hex += hex_record(0x00, a, std::vector<uint8_t>(16, 0x42));
    std::string bad_hex = hex;
    bad_hex[hex.find('\r', hex.find('\n') + 1) - 1] ^= 1;  // line 2's checksum
    ASSERT_TRUE(write_file(path("bad.hex"), bad_hex));
    // A record of 16 data bytes takes 45 characters: the colon, 42 hex digits and the line end of
    // two. Cutting after 100 whole records leaves every line valid, so the file is too short and
    // not malformed.
    ASSERT_TRUE(write_file(path("short.hex"), hex.substr(0, 100 * 45)));
    // A folder is told as not found, like a missing file. /proc/self/mem can be opened, but
    // reading from its start fails because address 0 is not mapped, which gives a read error
    // without a faulty disk.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {path("missing.bin"), named(FILE_NOT_FOUND, path("missing.bin"))},
        {path("folder"), named(FILE_NOT_FOUND, path("folder"))},
        {path("short.bin"), named(FILE_TOO_SHORT, path("short.bin"))},
        {path("short.hex"), named(FILE_TOO_SHORT, path("short.hex"))},
        {path("bad.hex"), bad_record(path("bad.hex"), 2)},
        {"/proc/self/mem", named(FILE_READ_ERROR, "/proc/self/mem")},
        // No such user: the name stays as it is, and is shown so.
        {"~nosuchuser-drivetab/x.bin", named(FILE_NOT_FOUND, "~nosuchuser-drivetab/x.bin")},
        // Longer than any path once the home folder is put in.
        {"~/" + std::string(PATH_MAX, 'x'),
         named(FILE_NOT_FOUND, "~/" + std::string(PATH_MAX, 'x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage t;
        Said said = load(FIRST_BANK_32K, t, c.name);
        EXPECT_EQ(said.status, 1);
        EXPECT_EQ(said.output, c.message);
    }
}

// "~/" is the home folder, put in before the file is opened.
TEST_F(LoadMessages, HomeFolderNameIsOpened) {
    std::vector<uint8_t> image(SAMPLE_IMAGE_SPAN);
    make_sample_image(FIRST_BANK_32K, image.data());
    // A 32 KB image fills the upper half of the 64 KB span, so the file holds only the bytes from
    // 0x8000 on.
    ASSERT_TRUE(write_file(path("at.bin"), std::string(image.begin() + 0x8000, image.end())));
    std::string typed = through_home(path("at.bin"));
    if (typed.empty()) SKIP_OR_FAIL_IN_CI("the user's home folder does not exist");
    TestImage t;
    Said said = load(FIRST_BANK_32K, t, typed);
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.output, "");
    // The model byte shows that the file's contents reached the banks, which a status of 0 alone
    // would not.
    EXPECT_EQ(t.at(0xFFFE), 0xFC);
}

// A file standing in for physical memory: 1 MiB with an image at F0000h.
class ResidentRomMessages : public InTempDir<> {};

TEST_F(ResidentRomMessages, EachFailureIsTold) {
    // The filler differs from the zeros in the sample, so bytes read from outside the image would
    // upset the sum.
    std::vector<uint8_t> memory(0x100000, 0x5A);
    make_sample_image(0, memory.data() + 0xF0000);
    // Offsets are into the memory file: 0xFFFFE is the image's model byte at 0xFFFE, and 0xF0100
    // is a zero byte whose new value 0x0A becomes the sum. The 0xF8000 file ends halfway through
    // the image, so the read comes up short.
    const struct {
        const char* what;
        size_t memory_size;  // bytes of the stand-in file
        size_t changed;      // a byte given value (0: none)
        uint8_t value;
        const char* device;  // its name in the folder
        std::string message;
    } cases[] = {
        {"valid", 0x100000, 0, 0, "physmem", ""},
        {"no model byte", 0x100000, 0xFFFFE, 0x00, "physmem", NOT_AN_AT},
        // The sample's lower half is zero.
        {"bad sum", 0x100000, 0xF0100, 0x0A, "physmem", checksum_error(0xa)},
        {"no device", 0x100000, 0, 0, "missing/mem",
         named(ROM_NOT_READABLE, "No such file or directory")},
        {"device too small", 0xF8000, 0, 0, "physmem",
         named(ROM_NOT_READABLE, "Input/output error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so a byte changed in one does not carry over into the next.
        std::vector<uint8_t> bytes(memory.begin(), memory.begin() + c.memory_size);
        const std::string& message = c.message;
        if (c.changed != 0) bytes[c.changed] = c.value;
        ASSERT_TRUE(write_file(path("physmem"), std::string(bytes.begin(), bytes.end())));
        TestImage t;
        std::string device = path(c.device);
        Said said = said_by([&] { return load_from_rom(0, t.image, device.c_str()); });
        // An empty message marks the case that must succeed.
        EXPECT_EQ(said.status, message.empty() ? 0 : 1);
        EXPECT_EQ(said.output, message);
    }
}

}  // namespace
