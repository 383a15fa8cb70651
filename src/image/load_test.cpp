#include "image/load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "scripted_console.h"
#include "image/image_file_writer.h"
#include "test_image.h"
#include "sample_image.h"
#include "file_bytes.h"
#include "hex_record.h"
#include "temp_dir.h"

namespace {

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(write_file(path, std::string(bytes.begin(), bytes.end()))) << path;
}

int load_part(int first_bank, TestImage& t, ImagePart part, const std::string& name,
              std::string* output) {
    int result = -1;
    scripted_console_call(
        "", [&] { result = load_image_file(first_bank, t.image, part, name.c_str()); }, output);
    return result;
}

using LoadImageFile = InTempDir<>;

TEST_F(LoadImageFile, EvenAndOddFilesInterleave) {
    std::vector<uint8_t> even(0x8000), odd(0x8000, 0xFF);
    for (size_t k = 0; k < even.size(); ++k) even[k] = static_cast<uint8_t>(k);
    std::string even_path = path("even"), odd_path = path("odd");
    write_bytes(even_path, even);
    write_bytes(odd_path, odd);
    TestImage t;
    std::string output;
    EXPECT_EQ(load_part(0, t, PART_EVEN, even_path, &output), 0);
    EXPECT_EQ(load_part(0, t, PART_ODD, odd_path, &output), 0);
    EXPECT_EQ(output, "");
    for (int k = 0; k < 0x8000; ++k) {
        ASSERT_EQ(t.at(2 * k), static_cast<uint8_t>(k)) << k;
        ASSERT_EQ(t.at(2 * k + 1), 0xFF) << k;
    }
}

TEST_F(LoadImageFile, ThirtyTwoKFillsTopHalfOnlyInFileOrder) {
    std::vector<uint8_t> whole(0x8000);
    for (size_t k = 0; k < whole.size(); ++k) whole[k] = static_cast<uint8_t>(k * 7 + 1);
    std::string file = path("whole32");
    write_bytes(file, whole);
    TestImage t;
    t.at(0x0000) = 0xAA;  // bank 0 must keep its byte
    t.at(0x7FFF) = 0xBB;
    std::string output;
    EXPECT_EQ(load_part(2, t, PART_WHOLE, file, &output), 0);
    for (int k = 0; k < 0x8000; ++k) ASSERT_EQ(t.at(0x8000 + k), whole[k]) << k;
    EXPECT_EQ(t.at(0x0000), 0xAA);
    EXPECT_EQ(t.at(0x7FFF), 0xBB);
}

TEST_F(LoadImageFile, TooShortKeepsCompleteBlocksOnly) {
    std::vector<uint8_t> bytes(1024 + 500, 0x11);
    std::string file = path("short");
    write_bytes(file, bytes);
    TestImage t;
    std::string output;
    EXPECT_EQ(load_part(0, t, PART_WHOLE, file, &output), 1);
    EXPECT_EQ(output, "\n\a? File '" + file + "' Too Short\n");
    EXPECT_EQ(t.at(1023), 0x11);
    EXPECT_EQ(t.at(1024), 0x00);  // the short block is not stored
}

// Every file the writer makes, in both formats, whole and split, for both
// sizes, loads back to the image it was written from.
TEST_F(LoadImageFile, EveryWrittenFormLoadsBack) {
    struct Form {
        OutputFormat format;
        bool split;
    };
    const Form forms[] = {{FORMAT_BINARY, false}, {FORMAT_BINARY, true},
                          {FORMAT_HEX, false},    {FORMAT_HEX, true}};
    for (int first_bank : {FIRST_BANK_64K, FIRST_BANK_32K}) {
        TestImage source;
        for (int o = 0; o < 0x10000; ++o) source.at(o) = static_cast<uint8_t>(o * 13 + (o >> 8));
        for (const Form& form : forms) {
            std::string even = path("back_even"), odd = path("back_odd");
            std::string output;
            int written = -1;
            scripted_console_call(
                "",
                [&] {
                    written = form.split
                                  ? write_image_file(first_bank, source.image, form.format,
                                                     PART_EVEN, even.c_str()) |
                                        write_image_file(first_bank, source.image, form.format,
                                                         PART_ODD, odd.c_str())
                                  : write_image_file(first_bank, source.image, form.format,
                                                     PART_WHOLE, even.c_str());
                },
                &output);
            ASSERT_EQ(written, 0) << output;
            TestImage back;
            if (form.split) {
                EXPECT_EQ(load_part(first_bank, back, PART_EVEN, even, &output), 0);
                EXPECT_EQ(load_part(first_bank, back, PART_ODD, odd, &output), 0);
            } else {
                EXPECT_EQ(load_part(first_bank, back, PART_WHOLE, even, &output), 0);
            }
            EXPECT_EQ(output, "");
            for (int o = first_bank * BANK_SIZE; o < 0x10000; ++o)
                ASSERT_EQ(back.at(o), source.at(o))
                    << "size bank " << first_bank << " format " << form.format << " split "
                    << form.split << " offset " << o;
            for (int o = 0; o < first_bank * BANK_SIZE; ++o) ASSERT_EQ(back.at(o), 0) << o;
        }
    }
}

// A 32 KB part of HEX text as many tools write it: at the ROM's own
// addresses through a type-04 record, in lower case, lines ending in LF.
std::string hex_at_rom_address(const std::vector<uint8_t>& bytes, unsigned address) {
    std::vector<uint8_t> segment = {static_cast<uint8_t>(address >> 24),
                                    static_cast<uint8_t>(address >> 16)};
    std::string text = hex_record(0x04, 0, segment, HEX_LOWER, "\n");
    for (size_t k = 0; k < bytes.size(); k += 32) {
        std::vector<uint8_t> data(bytes.begin() + static_cast<long>(k),
                                  bytes.begin() + static_cast<long>(k + 32));
        text += hex_record(0x00, static_cast<unsigned>((address + k) & 0xFFFF), data, HEX_LOWER,
                           "\n");
    }
    return text + hex_record(0x01, 0, {}, HEX_LOWER, "\n");
}

TEST_F(LoadImageFile, HexAtRomAddressesFillsThePart) {
    std::vector<uint8_t> bytes(0x8000);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k ^ (k >> 7));
    std::string file = path("rom_address");
    ASSERT_TRUE(write_file(file, hex_at_rom_address(bytes, 0xF8000)));
    TestImage t;
    std::string output;
    EXPECT_EQ(load_part(FIRST_BANK_32K, t, PART_WHOLE, file, &output), 0);
    EXPECT_EQ(output, "");
    for (int k = 0; k < 0x8000; ++k) ASSERT_EQ(t.at(0x8000 + k), bytes[k]) << k;
}

TEST_F(LoadImageFile, HexFaultsAreReportedAndLeaveTheImage) {
    std::vector<uint8_t> bytes(0x8000, 0x42);
    std::string good = hex_at_rom_address(bytes, 0xF8000);
    // Line 3 is the second data record; its checksum digit is spoilt.
    size_t third = good.find('\n', good.find('\n') + 1) + 1;
    std::string bad_sum = good;
    bad_sum[good.find('\n', third) - 1] ^= 1;
    struct Fault {
        std::string text;
        std::string message;  // after the name
    };
    const Fault faults[] = {
        {bad_sum, "' Bad Intel HEX Record (line 3)\n"},
        {good.substr(0, third), "' Too Short\n"},
        {good + ":00000001FF\n\x1A x\n", "' Bad Intel HEX Record (line 1028)\n"},
    };
    for (const Fault& fault : faults) {
        std::string file = path("fault");
        ASSERT_TRUE(write_file(file, fault.text));
        TestImage t;
        t.at(0x8000) = 0x99;
        std::string output;
        EXPECT_EQ(load_part(FIRST_BANK_32K, t, PART_WHOLE, file, &output), 1);
        std::string start = fault.message == "' Too Short\n" ? "\n\a? File '" : "\n\a? '";
        EXPECT_EQ(output, start + file + fault.message);
        EXPECT_EQ(t.at(0x8000), 0x99);
    }
}

// A file standing in for physical memory: 1 MiB with an image at F0000h.
class ResidentRom : public InTempDir<> {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        path_ = path("physmem");
        memory_.assign(0x100000, 0x5A);
        make_sample_image(0, memory_.data() + 0xF0000);
        write_bytes(path_, memory_);
    }
    int load(int first_bank, TestImage& t, std::string* output, const char* name = "physmem") {
        int result = -1;
        std::string device = path(name);
        scripted_console_call(
            "", [&] { result = load_from_rom(first_bank, t.image, device.c_str()); }, output);
        return result;
    }
    std::string path_;
    std::vector<uint8_t> memory_;
};

TEST_F(ResidentRom, SixtyFourKCopiesF0000ToFFFFF) {
    TestImage t;
    std::string output;
    EXPECT_EQ(load(0, t, &output), 0);
    EXPECT_EQ(output, "");
    for (int o = 0; o < 0x10000; ++o) ASSERT_EQ(t.at(o), memory_[0xF0000 + o]) << o;
}

TEST_F(ResidentRom, ThirtyTwoKCopiesF8000ToFFFFFOnly) {
    // The 64 KB sample's lower half is zero, so its top half validates alone.
    TestImage t;
    t.at(0x100) = 0x77;
    std::string output;
    EXPECT_EQ(load(2, t, &output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(t.at(0x100), 0x77);
    for (int o = 0x8000; o < 0x10000; ++o) ASSERT_EQ(t.at(o), memory_[0xF0000 + o]) << o;
}

TEST_F(ResidentRom, FailuresAreReported) {
    struct Failure {
        const char* what;
        size_t memory_size;  // bytes of the stand-in file
        size_t cleared;      // a byte set to zero (0: none)
        const char* device;  // its name in the folder
        const char* message;
    };
    const Failure failures[] = {
        {"no model byte", 0x100000, 0xFFFFE, "physmem",
         "\n\a? Not an IBM PC/AT or Compatible BIOS\n"},
        {"no device", 0x100000, 0, "missing/mem",
         "\n\a? Resident ROM Not Readable (No such file or directory)\n"},
        {"device too small", 0xF8000, 0, "physmem",
         "\n\a? Resident ROM Not Readable (Input/output error)\n"},
    };
    const std::vector<uint8_t> memory = memory_;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        std::vector<uint8_t> bytes(memory.begin(), memory.begin() + f.memory_size);
        if (f.cleared != 0) bytes[f.cleared] = 0x00;
        write_bytes(path_, bytes);
        TestImage t;
        std::string output;
        EXPECT_EQ(load(0, t, &output, f.device), 1);
        EXPECT_EQ(output, f.message);
    }
}

}  // namespace
