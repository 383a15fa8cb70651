/*
 * Plays scripted keys into edit_entry and compares the whole 64 KB image before and after, so a
 * stray write anywhere shows. The fixture puts a sample record at one type and takes the first
 * snapshot; each test then runs the editor and checks its status, output or changed bytes.
 */
#include "table/editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scripted_console.h"
#include "table/disk_type_entry.h"
#include "test_image.h"

namespace {

// Untouched bytes (3-4, 9-11, 15) hold markers; heads 9 with bit 3 set.
const DiskTypeEntry SAMPLE_TYPE = {{0xE8, 0x03, 0x09, 0xA1, 0xA2, 0x2C, 0x01, 0x0B, 0x08, 0xB1,
                                    0xB2, 0xB3, 0xE8, 0x03, 0x11, 0xC1}};
// A type in the middle of the table, at E441h to E450h, so that it has neighbours on both sides.
constexpr int TYPE = 5;

// In these tests status is -1 when edit_entry returned by itself and 255 when Ctrl-C ended it.
struct Edit {
    int status;
    std::string output;
};

// The lambda captures nothing and gets the image through the void pointer, which is why t is
// passed along beside it.
Edit run_editor(TestImage& t, const std::string& keys) {
    Edit e{};
    e.status = scripted_console_run(
        keys, [](void* p) { edit_entry(static_cast<TestImage*>(p)->image); }, &t, &e.output);
    return e;
}

std::vector<uint8_t> snapshot(TestImage& t) {
    std::vector<uint8_t> bytes(0x10000);
    for (int o = 0; o < 0x10000; ++o) bytes[static_cast<size_t>(o)] = t.at(o);
    return bytes;
}

// Offsets of bytes that differ between two snapshots.
std::vector<int> changed(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    std::vector<int> offsets;
    for (size_t o = 0; o < before.size(); ++o)
        if (before[o] != after[o]) offsets.push_back(static_cast<int>(o));
    return offsets;
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        write_disk_type(t_.image, TYPE, SAMPLE_TYPE);
        t_.at(0xFFFE) = 0xFC;
        t_.at(0xFFFF) = 0x5A;
        // Taken last, so that the sample record and the two end bytes do not count as changes.
        before_ = snapshot(t_);
    }
    TestImage t_;
    std::vector<uint8_t> before_;
};

TEST_F(Editor, NewValuesReplaceTheFieldsAndNothingElse) {
    // The answers go in field order after the type: 40000 is stored as 9C40h, 300 keeps only 2Ch,
    // -3 becomes FDh and has bit 3 set, and -2 fills both landing bytes as FFFEh.
    Edit e = run_editor(t_, "5\r40000\r200\r65535\r300\r-3\r-2\r26\rn");
    EXPECT_EQ(e.status, -1);
    const uint8_t expected[16] = {0x40, 0x9C, 0xC8, 0xA1, 0xA2, 0xFF, 0xFF, 0x2C,
                                  0xFD, 0xB1, 0xB2, 0xB3, 0xFE, 0xFF, 0x1A, 0xC1};
    DiskTypeEntry now = read_disk_type(t_.image, TYPE);
    EXPECT_EQ(std::memcmp(now.bytes, expected, 16), 0);
    std::vector<int> offsets = changed(before_, snapshot(t_));
    for (int o : offsets) {
        EXPECT_GE(o, disk_type_offset(TYPE)) << o;
        EXPECT_LT(o, disk_type_offset(TYPE + 1)) << o;
    }
    EXPECT_EQ(t_.at(0xFFFF), 0x5A);  // the checksum waits for saving
}

TEST_F(Editor, EnterEverywhereLeavesTheImageAsItWas) {
    // Nine Enters: one ends the type number, seven keep the fields, and the last answers the
    // question about editing more, which ends the run as any key but Y does.
    Edit e = run_editor(t_, "5\r\r\r\r\r\r\r\r\r");
    EXPECT_EQ(e.status, -1);
    EXPECT_TRUE(changed(before_, snapshot(t_)).empty());
}

TEST_F(Editor, RefusedControlByteIsAskedAgainWithTheOldDefault) {
    DiskTypeEntry entry = SAMPLE_TYPE;
    set_entry_field(entry, FIELD_CONTROL, 0x20);
    write_disk_type(t_.image, TYPE, entry);
    // 0 and the kept 20h both lack bit 3 for 9 heads; 28h has it.
    Edit e = run_editor(t_, "5\r\r\r\r\r0\r\r40\r\r\rn");
    EXPECT_EQ(e.status, -1);
    EXPECT_NE(e.output.find("\n    CtrlByte [32] = 0\a  ? Illegal CtrlByte 0x00 (must be xxxx1xxx)"
                            "\n    CtrlByte [32] = \a  ? Illegal CtrlByte 0x20 (must be xxxx1xxx)"
                            "\n    CtrlByte [32] = 40\n    LandZone [1000] = "),
              std::string::npos)
        << e.output;
    // The control byte is byte 8 of the record; 40 is 28h.
    EXPECT_EQ(t_.at(disk_type_offset(TYPE) + 8), 0x28);
}

TEST_F(Editor, CtrlCInAFieldWritesNothingBack) {
    // Ctrl-C arrives at the third field, after two new values were accepted. Those live only in
    // the editor's copy of the record, which goes back to the image after the last field.
    Edit e = run_editor(t_, "5\r1\r2\r\x03");
    EXPECT_EQ(e.status, 255);
    EXPECT_TRUE(changed(before_, snapshot(t_)).empty());
}

TEST_F(Editor, EachTypeOfAnEditMoreRunIsWrittenBack) {
    // Type 1 gets a new first field and type 63 a new last one; Enter keeps the six others of
    // each.
    Edit e = run_editor(t_, "1\r7\r\r\r\r\r\r\ry63\r\r\r\r\r\r\r9\rN");
    EXPECT_EQ(e.status, -1);
    EXPECT_EQ(entry_field(read_disk_type(t_.image, 1), FIELD_CYLINDERS), 7);
    EXPECT_EQ(entry_field(read_disk_type(t_.image, 63), FIELD_SECTORS), 9);
    // 7 changes only the low cylinder byte, as the high one is already 0. E7EFh is E7E1h + 14, the
    // sectors byte of type 63.
    EXPECT_EQ(changed(before_, snapshot(t_)), (std::vector<int>{0xE401, 0xE7EF}));
}

}  // namespace
