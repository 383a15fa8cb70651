/*
 * Files of each kind are made in a temporary folder and loaded into a TestImage, whose bytes are
 * then compared by offset. The raw cases fix where halves and 32 KB parts land and what a short
 * file leaves behind. The HEX cases cover text from write_part_file, text in another common style,
 * and spoilt text that must leave the image alone. The FIFO test counts calls of the wait
 * function. ResidentRom puts an ordinary 1 MiB file in the place of physical memory and runs
 * read_resident_rom on it.
 */
#include "image/load.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_bytes.h"
#include "hex_record.h"
#include "image/checksum.h"
#include "image/image_file_writer.h"
#include "no_waits.h"
#include "sample_image.h"
#include "temp_dir.h"
#include "test_image.h"

namespace {

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(write_file(path, std::string(bytes.begin(), bytes.end()))) << path;
}

PartRead read_part(int first_bank, TestImage& t, ImagePart part, const std::string& name) {
    return read_part_file(first_bank, t.image, part, name.c_str(), no_wait);
}
ReadStatus load_part(int first_bank, TestImage& t, ImagePart part, const std::string& name) {
    return read_part(first_bank, t, part, name).status;
}

using LoadImageFile = InTempDir<>;

TEST_F(LoadImageFile, EvenAndOddFilesInterleave) {
    // The odd half is one constant and the even one counts up, so swapped halves show.
    std::vector<uint8_t> even(0x8000), odd(0x8000, 0xFF);
    for (size_t k = 0; k < even.size(); ++k) even[k] = static_cast<uint8_t>(k);
    std::string even_path = path("even"), odd_path = path("odd");
    write_bytes(even_path, even);
    write_bytes(odd_path, odd);
    TestImage t;
    EXPECT_EQ(load_part(0, t, PART_EVEN, even_path), READ_OK);
    // Goes into the same image, and must leave the even bytes just loaded.
    EXPECT_EQ(load_part(0, t, PART_ODD, odd_path), READ_OK);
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
    EXPECT_EQ(load_part(2, t, PART_WHOLE, file), READ_OK);
    for (int k = 0; k < 0x8000; ++k) ASSERT_EQ(t.at(0x8000 + k), whole[k]) << k;
    EXPECT_EQ(t.at(0x0000), 0xAA);
    EXPECT_EQ(t.at(0x7FFF), 0xBB);
}

TEST_F(LoadImageFile, TooShortKeepsCompleteBlocksOnly) {
    std::vector<uint8_t> bytes(1024 + 500, 0x11);
    std::string file = path("short");
    write_bytes(file, bytes);
    TestImage t;
    EXPECT_EQ(load_part(0, t, PART_WHOLE, file), READ_TOO_SHORT);
    // The first block was stored before the shortage was found, and stays although the load
    // failed.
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
    const Form forms[] = {
        {FORMAT_BINARY, false}, {FORMAT_BINARY, true}, {FORMAT_HEX, false}, {FORMAT_HEX, true}};
    for (int first_bank : {FIRST_BANK_64K, FIRST_BANK_32K}) {
        TestImage source;
        // 13 is odd, so the bytes within a page differ; (o >> 8) sets the same place in
        // neighbouring pages apart by one.
        for (int o = 0; o < 0x10000; ++o) source.at(o) = static_cast<uint8_t>(o * 13 + (o >> 8));
        for (const Form& form : forms) {
            // The name even also serves for the whole file when the form is not split.
            std::string even = path("back_even"), odd = path("back_odd");
            auto write = [&](ImagePart part, const std::string& name) {
                return write_part_file(first_bank, source.image, form.format, part, name.c_str(),
                                       NO_WAITS);
            };
            if (form.split) {
                ASSERT_EQ(write(PART_EVEN, even), WRITE_OK);
                ASSERT_EQ(write(PART_ODD, odd), WRITE_OK);
            } else {
                ASSERT_EQ(write(PART_WHOLE, even), WRITE_OK);
            }
            // Blank for each form, so that bytes of an earlier load cannot hide a gap. The loads
            // are not told the format: read_part_file finds it from the first block.
            TestImage back;
            if (form.split) {
                EXPECT_EQ(load_part(first_bank, back, PART_EVEN, even), READ_OK);
                EXPECT_EQ(load_part(first_bank, back, PART_ODD, odd), READ_OK);
            } else {
                EXPECT_EQ(load_part(first_bank, back, PART_WHOLE, even), READ_OK);
            }
            for (int o = first_bank * BANK_SIZE; o < 0x10000; ++o)
                ASSERT_EQ(back.at(o), source.at(o))
                    << "size bank " << first_bank << " format " << form.format << " split "
                    << form.split << " offset " << o;
            // Empty for 64 KB; for 32 KB it checks that banks 0 and 1 stayed blank.
            for (int o = 0; o < first_bank * BANK_SIZE; ++o) ASSERT_EQ(back.at(o), 0) << o;
        }
    }
}

// A 32 KB part of HEX text as many tools write it: at the ROM's own
// addresses through a type-04 record, in lower case, lines ending in LF.
std::string hex_at_rom_address(const std::vector<uint8_t>& bytes, unsigned address) {
    // The type-04 data is the address's upper sixteen bits, high byte first: F8000h gives 00 0F.
    std::vector<uint8_t> segment = {static_cast<uint8_t>(address >> 24),
                                    static_cast<uint8_t>(address >> 16)};
    std::string text = hex_record(0x04, 0, segment, HEX_LOWER, "\n");
    // Records of 32 bytes, twice the writer's; the length must be a multiple of 32.
    for (size_t k = 0; k < bytes.size(); k += 32) {
        std::vector<uint8_t> data(bytes.begin() + static_cast<long>(k),
                                  bytes.begin() + static_cast<long>(k + 32));
        // One type-04 record is enough while the low sixteen bits do not wrap: from F8000h, the
        // records of 32 KB run from 8000h to FFE0h.
        text +=
            hex_record(0x00, static_cast<unsigned>((address + k) & 0xFFFF), data, HEX_LOWER, "\n");
    }
    return text + hex_record(0x01, 0, {}, HEX_LOWER, "\n");
}

TEST_F(LoadImageFile, HexAtRomAddressesFillsThePart) {
    std::vector<uint8_t> bytes(0x8000);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k ^ (k >> 7));
    std::string file = path("rom_address");
    ASSERT_TRUE(write_file(file, hex_at_rom_address(bytes, 0xF8000)));
    TestImage t;
    EXPECT_EQ(load_part(FIRST_BANK_32K, t, PART_WHOLE, file), READ_OK);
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
        ReadStatus status;
        uint64_t line;
    };
    const Fault faults[] = {
        {bad_sum, READ_BAD_RECORD, 3},
        {good.substr(0, third), READ_TOO_SHORT, 0},
        {good + ":00000001FF\n\x1A x\n", READ_BAD_RECORD, 1028},
    };
    for (const Fault& fault : faults) {
        std::string file = path("fault");
        ASSERT_TRUE(write_file(file, fault.text));
        TestImage t;
        // The data records carry 42h, so a stored byte would replace this 99h.
        t.at(0x8000) = 0x99;
        PartRead read = read_part(FIRST_BANK_32K, t, PART_WHOLE, file);
        EXPECT_EQ(read.status, fault.status);
        EXPECT_EQ(read.line, fault.line);
        EXPECT_EQ(t.at(0x8000), 0x99);
    }
}

TEST_F(LoadImageFile, FilesThatCannotBeReadAreTold) {
    mkdir(path("folder").c_str(), 0755);
    TestImage t;
    EXPECT_EQ(load_part(0, t, PART_WHOLE, path("missing")), READ_NOT_FOUND);
    // A folder can be opened read-only; open_input tells it by fstat and reports it like a missing
    // file.
    EXPECT_EQ(load_part(0, t, PART_WHOLE, path("folder")), READ_NOT_FOUND);
    // Its first page is mapped to no memory.
    EXPECT_EQ(load_part(0, t, PART_WHOLE, "/proc/self/mem"), READ_ERROR);
}

// A FIFO is waited for through the caller's wait, at the open (for its
// first writer) and at a read its writer has sent nothing for; a wait
// given up fails the read.
TEST_F(LoadImageFile, SlowFileIsWaitedForThroughTheCallersWait) {
    std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    static int waits;
    static int give_up_at;
    static short waited_for;
    FileWait wait = [](int, short events) {
        waited_for = events;
        return ++waits >= give_up_at ? 1 : 0;
    };
    // The writer, held open here, sends nothing: the second wait is the read's.
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // Round 1 gives up in open_input, which waits on a FIFO before the first read. Round 2 gets
    // past that; the read then finds no data, gets EAGAIN, and the wait in read_block gives up.
    for (int at : {1, 2}) {
        SCOPED_TRACE(at);
        waits = 0;
        give_up_at = at;
        waited_for = 0;
        TestImage t;
        EXPECT_EQ(read_part_file(0, t.image, PART_WHOLE, fifo.c_str(), wait).status, READ_ERROR);
        EXPECT_EQ(waits, at);
        EXPECT_EQ(waited_for, POLLIN);
    }
    close(writer);
}

// A file standing in for physical memory: 1 MiB with an image at F0000h.
class ResidentRom : public InTempDir<> {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        path_ = path("physmem");
        // The filler 5Ah lies below the image, so a read from too low an address brings bytes that
        // do not match.
        memory_.assign(0x100000, 0x5A);
        make_sample_image(0, memory_.data() + 0xF0000);
        write_bytes(path_, memory_);
    }
    int load(int first_bank, TestImage& t, const char* name = "physmem") {
        return read_resident_rom(first_bank, t.image, path(name).c_str());
    }
    std::string path_;
    std::vector<uint8_t> memory_;
};

TEST_F(ResidentRom, SixtyFourKCopiesF0000ToFFFFF) {
    TestImage t;
    EXPECT_EQ(load(0, t), 0);
    EXPECT_EQ(check_image(0, t.image).fault, IMAGE_VALID);
    for (int o = 0; o < 0x10000; ++o) ASSERT_EQ(t.at(o), memory_[0xF0000 + o]) << o;
}

TEST_F(ResidentRom, ThirtyTwoKCopiesF8000ToFFFFFOnly) {
    // The 64 KB sample's lower half is zero, so its top half validates alone.
    TestImage t;
    // Lies in bank 0, which a 32 KB load must not touch.
    t.at(0x100) = 0x77;
    EXPECT_EQ(load(2, t), 0);
    EXPECT_EQ(check_image(2, t.image).fault, IMAGE_VALID);
    EXPECT_EQ(t.at(0x100), 0x77);
    for (int o = 0x8000; o < 0x10000; ++o) ASSERT_EQ(t.at(o), memory_[0xF0000 + o]) << o;
}

TEST_F(ResidentRom, FailuresAreTold) {
    struct Failure {
        const char* what;
        size_t memory_size;  // bytes of the stand-in file
        const char* device;  // its name in the folder
        int error;
    };
    // The first case keeps the full file, so only the name is at fault. In the second the banks at
    // F0000h and F4000h are there, but the third, at F8000h, starts where the file ends.
    const Failure failures[] = {
        {"no device", 0x100000, "missing/mem", ENOENT},
        {"device too small", 0xF8000, "physmem", EIO},
    };
    const std::vector<uint8_t> memory = memory_;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        std::vector<uint8_t> bytes(memory.begin(), memory.begin() + f.memory_size);
        write_bytes(path_, bytes);
        TestImage t;
        EXPECT_EQ(load(0, t, f.device), f.error);
    }
}

}  // namespace
