/*
 * Feeds run_menus scripted keys and checks both the text it shows and the bytes left in the image.
 * A file in the temporary folder stands in for the memory device, so the resident ROM can be
 * loaded without real hardware.
 */
#include "app/menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "dialogue_texts.h"
#include "file_bytes.h"
#include "sample_image.h"
#include "scripted_console.h"
#include "temp_dir.h"
#include "test_image.h"

namespace {

const std::string& SIZE = SIZE_MENU;
const std::string& SOURCE = SOURCE_MENU;
const std::string& EDIT = EDIT_MENU;

class Menus : public InTempDir<> {
protected:
    // The menus, with the resident ROM read from the file memory.
    int run(const std::string& keys, TestImage& t, std::string* output) {
        std::string device = path("memory");
        return scripted_console_call(
            keys, [&] { run_menus(t.image, device.c_str()); }, output);
    }
};

TEST_F(Menus, InsertKeyLoadsTheResidentRomThroughItsScanCode) {
    std::vector<uint8_t> memory(0x100000, 0);
    // The sample goes at F0000h, the physical address of segment F000, in a file of 1 MB.
    make_sample_image(0, memory.data() + 0xF0000);
    ASSERT_TRUE(write_file(path("memory"), std::string(memory.begin(), memory.end())));

    TestImage t;
    // The explicit length 6 keeps the keys after the zero byte; the three Esc then leave the edit,
    // source and size menus.
    std::string output;
    // Insert is 00h 52h: the 00h writes the prompt again, 52h reads as R.
    int status = run(std::string("2\0R\x1b\x1b\x1b", 6), t, &output);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, SIZE + "2" + SOURCE + SOURCE + "R" + EDIT + SOURCE + SIZE);
    EXPECT_EQ(t.at(0xFFFE), 0xFC);
}

TEST_F(Menus, ThirtyTwoKLoadLeavesLowBanksAlone) {
    std::string name = path("sample32.bin");
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    make_sample_image(2, image);
    ASSERT_EQ(write_sample_file(name, 2, image, PART_WHOLE), 0);
    TestImage t;
    // These mark the first and last byte of the lower 32 KB, 0000h to 7FFFh.
    t.at(0x0000) = 0x12;
    t.at(0x7FFF) = 0x34;
    std::string output;
    int status = run("1Fn" + name + "\r\x1b\x1b\x1b", t, &output);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.at(0x0000), 0x12);
    EXPECT_EQ(t.at(0x7FFF), 0x34);
    EXPECT_NE(output.find(EDIT), std::string::npos);
}

}  // namespace
