/*
 * Pins down the record layout from three sides: where each type lies, how its bytes turn into
 * signed fields and back, and how a whole record moves through the image. The byte arrays are
 * written out by hand, so a wrong offset, width or byte order shows as a wrong number.
 */
#include "table/disk_type_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_image.h"

namespace {

// Type 1 of an AT, with marker bytes in the places the program never touches.
const DiskTypeEntry TYPE_1 = {{0x32, 0x01, 0x04, 0xAA, 0xBB, 0x80, 0x00, 0x0B, 0x00, 0xCC, 0xDD,
                               0xEE, 0x31, 0x01, 0x11, 0x99}};

TEST(DiskTypeEntry, TypesLieSixteenBytesApartFromE401) {
    EXPECT_EQ(disk_type_offset(1), 0xE401);
    EXPECT_EQ(disk_type_offset(2), 0xE411);
    // The last type, 62 records after the first.
    EXPECT_EQ(disk_type_offset(63), 0xE7E1);
}

TEST(DiskTypeEntry, FieldsReadLittleEndian) {
    // Bytes 32h, 01h make 0132h, which is 306.
    EXPECT_EQ(entry_field(TYPE_1, FIELD_CYLINDERS), 306);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_HEADS), 4);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_PRECOMP), 128);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_ECC), 11);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_CONTROL), 0);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_LANDING), 305);
    EXPECT_EQ(entry_field(TYPE_1, FIELD_SECTORS), 17);
}

// Each field holds a value with its top bit set. 9C40h is 40000 unsigned, less 65536 gives -25536;
// in one byte C8h is 200, less 256 gives -56.
TEST(DiskTypeEntry, FieldsReadSigned) {
    const DiskTypeEntry e = {
        {0x40, 0x9C, 0xC8, 0, 0, 0xFF, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0x00, 0x80, 0x80, 0}};
    EXPECT_EQ(entry_field(e, FIELD_CYLINDERS), -25536);
    EXPECT_EQ(entry_field(e, FIELD_HEADS), -56);
    EXPECT_EQ(entry_field(e, FIELD_PRECOMP), -1);
    EXPECT_EQ(entry_field(e, FIELD_ECC), -1);
    EXPECT_EQ(entry_field(e, FIELD_CONTROL), -64);
    EXPECT_EQ(entry_field(e, FIELD_LANDING), -32768);
    EXPECT_EQ(entry_field(e, FIELD_SECTORS), -128);
}

TEST(DiskTypeEntry, SettingFieldsLeavesTheOtherBytes) {
    DiskTypeEntry e = TYPE_1;
    set_entry_field(e, FIELD_CYLINDERS, 0x1234);
    set_entry_field(e, FIELD_HEADS, 300);  // low 8 bits: 2Ch
    set_entry_field(e, FIELD_PRECOMP, -2);
    set_entry_field(e, FIELD_ECC, -1);
    // Only C8h of 1C8h is kept; a store of both bytes would overwrite the CCh marker after it.
    set_entry_field(e, FIELD_CONTROL, 0x1C8);
    set_entry_field(e, FIELD_LANDING, 0x7FFF);
    set_entry_field(e, FIELD_SECTORS, 63);
    const uint8_t expected[16] = {0x34, 0x12, 0x2C, 0xAA, 0xBB, 0xFE, 0xFF, 0xFF,
                                  0xC8, 0xCC, 0xDD, 0xEE, 0xFF, 0x7F, 0x3F, 0x99};
    EXPECT_EQ(std::memcmp(e.bytes, expected, 16), 0);
}

TEST(DiskTypeEntry, RecordMovesWholeInAndOutOfBankThree) {
    TestImage t;
    write_disk_type(t.image, 63, TYPE_1);
    // Type 63 ends at F000:E7F0; its neighbours stay zero.
    EXPECT_EQ(t.at(0xE7E0), 0);
    EXPECT_EQ(t.at(0xE7F1), 0);
    // Bank 3 starts at C000h, so E7E1h lies 27E1h into it.
    EXPECT_EQ(std::memcmp(t.image.bank[3] + 0x27E1, TYPE_1.bytes, 16), 0);

    // The first and last byte of type 1, E401h and E410h, set directly in the bank so that reading
    // is tested apart from writing.
    t.image.bank[3][0x2401] = 0x77;
    t.image.bank[3][0x2410] = 0x55;
    DiskTypeEntry first = read_disk_type(t.image, 1);
    EXPECT_EQ(first.bytes[0], 0x77);
    EXPECT_EQ(first.bytes[15], 0x55);
    DiskTypeEntry last = read_disk_type(t.image, 63);
    EXPECT_EQ(std::memcmp(last.bytes, TYPE_1.bytes, 16), 0);
}

}  // namespace
