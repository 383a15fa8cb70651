#include "app/menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/physmem.h"
#include "console/scripted_console.h"
#include "image/test_image.h"
#include "sample_image.h"

namespace {

const std::string SIZE = "\n\xFE BIOS Size:  1=32KB, 2=64KB, Esc=Quit  ";
const std::string SOURCE = "\n\xFE Source of BIOS Image:  R)esident ROM, F)ile, Esc=Prev Menu  ";
const std::string EDIT = "\n\xFE Edit Hard Disk Table:  D)isplay, E)dit, S)ave, Esc=Prev Menu  ";

int run(const std::string& keys, TestImage& t, std::string* output) {
    return scripted_console_run(
        keys, [](void* p) { run_menus(static_cast<TestImage*>(p)->image); }, &t, output);
}

TEST(Menus, InsertKeyLoadsTheResidentRomThroughItsScanCode) {
    std::string path = std::string(::testing::TempDir()) + "drivetab_menus_mem_" +
                       std::to_string(getpid());
    std::vector<uint8_t> memory(0x100000, 0);
    make_sample_image(0, memory.data() + 0xF0000);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(memory.data(), 1, memory.size(), f);
    std::fclose(f);
    physmem_set_device(path.c_str());

    TestImage t;
    std::string output;
    // Insert is 00h 52h: the 00h writes the prompt again, 52h reads as R.
    int status = run("2" + std::string("\0R", 2) + "\x1b\x1b\x1b", t, &output);
    physmem_set_device(nullptr);
    std::remove(path.c_str());

    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, SIZE + "2" + SOURCE + SOURCE + "R" + EDIT + SOURCE + SIZE);
    EXPECT_EQ(t.at(0xFFFE), 0xFC);
}

TEST(Menus, ThirtyTwoKLoadLeavesLowBanksAlone) {
    std::string dir = std::string(::testing::TempDir());
    std::string name = dir + "drivetab_menus_32_" + std::to_string(getpid());
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    make_sample_image(2, image);
    ASSERT_EQ(write_sample_file(name, 2, image, PART_WHOLE), 0);
    TestImage t;
    t.at(0x0000) = 0x12;
    t.at(0x7FFF) = 0x34;
    std::string output;
    int status = run("1Fn" + name + "\r\x1b\x1b\x1b", t, &output);
    std::remove(name.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.at(0x0000), 0x12);
    EXPECT_EQ(t.at(0x7FFF), 0x34);
    EXPECT_NE(output.find(EDIT), std::string::npos);
}

}  // namespace
