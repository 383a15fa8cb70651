#include "image/rom_image.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "test_image.h"

namespace {

// A read-only image gives out copies of its bytes, a writable one the byte.
static_assert(std::is_same_v<decltype(image_byte(std::declval<const RomImage&>(), 0)), uint8_t>);
static_assert(std::is_same_v<decltype(image_byte(std::declval<RomImage&>(), 0)), uint8_t&>);

TEST(RomImage, EveryOffsetIsAByteOfItsOwn) {
    TestImage t;
    for (int o = 0; o < 0x10000; ++o) image_byte(t.image, o) = static_cast<uint8_t>(o ^ (o >> 8));
    const RomImage& seen = t.image;
    for (int o = 0; o < 0x10000; ++o)
        ASSERT_EQ(image_byte(seen, o), static_cast<uint8_t>(o ^ (o >> 8))) << o;
}

TEST(RomImage, BanksFollowInAddressOrder) {
    TestImage t;
    image_byte(t.image, 0x3FFF) = 0x11;
    image_byte(t.image, 0x4000) = 0x22;
    image_byte(t.image, 0xFFFF) = 0x33;
    EXPECT_EQ(t.image.bank[0][BANK_SIZE - 1], 0x11);
    EXPECT_EQ(t.image.bank[1][0], 0x22);
    EXPECT_EQ(t.image.bank[3][BANK_SIZE - 1], 0x33);
}

TEST(RomImage, ReleaseLeavesNoBankAndMayBeRepeated) {
    RomImage image{};
    ASSERT_EQ(rom_image_allocate(&image), 0);
    rom_image_release(&image);
    for (uint8_t* bank : image.bank) EXPECT_EQ(bank, nullptr);
    rom_image_release(&image);
}

}  // namespace
