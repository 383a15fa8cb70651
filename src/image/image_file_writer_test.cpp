/*
 * Files are written through write_part_file into a temporary folder, read back as bytes and
 * compared with what they should hold. The checks go from known records and exact sizes, through
 * binary halves that must interleave to the whole, to a plain encoder run on a random image. The
 * last two tests take the failing side: names that cannot be opened, a size limit, and a FIFO
 * nobody empties. They call write_part_file themselves, because the fixture's write helper expects
 * WRITE_OK.
 */
#include "image/image_file_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_bytes.h"
#include "hex_record.h"
#include "no_waits.h"
#include "temp_dir.h"
#include "test_image.h"

namespace {

class ImageFileWriter : public InTempDir<> {
protected:
    // Writes one file and returns its contents.
    std::string write(int first_bank, TestImage& t, OutputFormat format, ImagePart part,
                      const char* name) {
        std::string file = path(name);
        // EXPECT, since ASSERT needs a function returning void; after a failure the file is still
        // read and the test goes on.
        EXPECT_EQ(write_part_file(first_bank, t.image, format, part, file.c_str(), NO_WAITS),
                  WRITE_OK);
        return read_file(file);
    }
};

// The file's lines without their CR LF; every line must end in CR LF.
std::vector<std::string> hex_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF at byte " << start;
        if (end == std::string::npos) break;
        // The first LF from start has to be the one paired with this CR, so an LF inside the line
        // is caught too.
        EXPECT_EQ(text.find('\n', start), end + 1) << "bare LF at byte " << start;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(ImageFileWriter, ThirtyTwoKStartsAtAddressZeroWithOffset8000) {
    TestImage t;
    t.at(0x0000) = 0x77;  // bank 0 is not part of a 32 KB image
    for (int i = 0; i < 16; ++i) t.at(0x8000 + i) = static_cast<uint8_t>(0xF0 + i);
    std::vector<std::string> lines = hex_lines(write(2, t, FORMAT_HEX, PART_WHOLE, "a.hex"));
    // 8000h / 16 = 2048 data records and the two closing ones.
    ASSERT_EQ(lines.size(), 2050u);
    // 10h + F0h..FFh (F78h) sums to F88h; 100h - 88h gives the check byte 78h.
    EXPECT_EQ(lines[0], ":10000000F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF78");
    // Record 2047 starts at 2047 * 16 = 7FF0h: addresses count from the start of the part, not
    // from image offset 8000h.
    EXPECT_EQ(lines[2047].substr(0, 9), ":107FF000");
}

TEST_F(ImageFileWriter, OddHalfHoldsOddBytesFromAddressZero) {
    TestImage t;
    for (int i = 0; i < 32; ++i) t.at(0x8000 + i) = static_cast<uint8_t>(i);
    std::vector<std::string> lines = hex_lines(write(2, t, FORMAT_HEX, PART_ODD, "o.hex"));
    ASSERT_EQ(lines.size(), 1026u);
    // 10h + the sixteen odd numbers 01h..1Fh (100h) leaves 10h: check byte F0h.
    EXPECT_EQ(lines[0], ":1000000001030507090B0D0F11131517191B1D1FF0");
}

struct SizeCase {
    const char* name;
    int first_bank;
    OutputFormat format;
    ImagePart part;
    size_t bytes;
    const char* last_data_address;  // HEX only
};

// A HEX size is bytes / 16 * 45 + 26: Hex32Odd has 16384 / 16 = 1024 records, so 46080 characters,
// and the closing lines bring it to 46106. The last address is the part's length less 16, here
// 3FF0h.
const SizeCase SIZE_CASES[] = {
    {"Binary64Whole", 0, FORMAT_BINARY, PART_WHOLE, 65536, nullptr},
    {"Binary64Even", 0, FORMAT_BINARY, PART_EVEN, 32768, nullptr},
    {"Binary32Whole", 2, FORMAT_BINARY, PART_WHOLE, 32768, nullptr},
    {"Binary32Odd", 2, FORMAT_BINARY, PART_ODD, 16384, nullptr},
    {"Hex64Whole", 0, FORMAT_HEX, PART_WHOLE, 184346, "FFF0"},
    {"Hex64Even", 0, FORMAT_HEX, PART_EVEN, 92186, "7FF0"},
    {"Hex64Odd", 0, FORMAT_HEX, PART_ODD, 92186, "7FF0"},
    {"Hex32Whole", 2, FORMAT_HEX, PART_WHOLE, 92186, "7FF0"},
    {"Hex32Even", 2, FORMAT_HEX, PART_EVEN, 46106, "3FF0"},
    {"Hex32Odd", 2, FORMAT_HEX, PART_ODD, 46106, "3FF0"},
};

// GoogleTest finds this by argument type when it prints a parameter; without it the struct would
// be shown as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FileSizes : public ImageFileWriter, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizes, SizeAndRecordAddresses) {
    const SizeCase& c = GetParam();
    TestImage t;
    std::string bytes = write(c.first_bank, t, c.format, c.part, "f");
    EXPECT_EQ(bytes.size(), c.bytes);
    if (c.format != FORMAT_HEX) return;
    std::vector<std::string> lines = hex_lines(bytes);
    // Checked before the subtraction: with fewer than two lines records would wrap, and with two
    // there is no data record to look at.
    ASSERT_GE(lines.size(), 3u);
    size_t records = lines.size() - 2;
    EXPECT_EQ(lines[0].substr(0, 7), ":100000");
    EXPECT_EQ(lines[records - 1].substr(3, 4), c.last_data_address);
    for (size_t i = 0; i < records; ++i) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%04zX", (i * 16) & 0xFFFF);
        ASSERT_EQ(lines[i].size(), 43u) << i;
        ASSERT_EQ(lines[i].substr(3, 4), expected) << i;
    }
    EXPECT_EQ(lines[records], ":00000003FD");
    EXPECT_EQ(lines[records + 1], ":00000001FF");
}

// GoogleTest wants these names unique and made of letters, digits and underscores, so a new row's
// name must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, FileSizes, ::testing::ValuesIn(SIZE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Every byte distinct enough that a shifted or mixed-up byte shows.
void fill_pattern(TestImage& t) {
    // 7 is odd, so the 256 bytes of a page all differ; the second term moves each page on by 3:
    // offset 0001h gives 07h, 0101h gives 0Ah.
    for (int o = 0; o < 0x10000; ++o) t.at(o) = static_cast<uint8_t>(o * 7 + (o >> 8) * 3);
}

TEST_F(ImageFileWriter, BinaryPartsHoldTheirBytesAndInterleaveToTheWhole) {
    TestImage t;
    fill_pattern(t);
    for (int first_bank : {FIRST_BANK_64K, FIRST_BANK_32K}) {
        SCOPED_TRACE(first_bank);
        std::string whole = write(first_bank, t, FORMAT_BINARY, PART_WHOLE, "w.bin");
        std::string even = write(first_bank, t, FORMAT_BINARY, PART_EVEN, "e.bin");
        std::string odd = write(first_bank, t, FORMAT_BINARY, PART_ODD, "o.bin");
        int base = first_bank * BANK_SIZE;
        ASSERT_EQ(whole.size(), static_cast<size_t>(0x10000 - base));
        for (size_t k = 0; k < whole.size(); ++k)
            ASSERT_EQ(static_cast<uint8_t>(whole[k]), t.at(base + static_cast<int>(k))) << k;
        ASSERT_EQ(even.size(), whole.size() / 2);
        ASSERT_EQ(odd.size(), whole.size() / 2);
        std::string interleaved;
        for (size_t k = 0; k < even.size(); ++k) {
            interleaved.push_back(even[k]);
            interleaved.push_back(odd[k]);
        }
        // Compared as a bool: a mismatch does not print two strings of up to 64 KB.
        EXPECT_TRUE(interleaved == whole);
    }
}

// The file of a part the plain way: one byte, one record at a time.
std::string reference_file(int first_bank, TestImage& t, OutputFormat format, ImagePart part) {
    int base = first_bank * BANK_SIZE + (part == PART_ODD ? 1 : 0);
    int step = part == PART_WHOLE ? 1 : 2;
    std::string bytes;
    for (int o = base; o < 0x10000; o += step) bytes.push_back(static_cast<char>(t.at(o)));
    if (format == FORMAT_BINARY) return bytes;
    std::string text;
    // Needs bytes in multiples of 16, or start + 16 would run past the end. Addresses count from
    // the part's first byte.
    for (size_t start = 0; start < bytes.size(); start += 16)
        text += hex_record(0x00, static_cast<unsigned>(start),
                           std::vector<uint8_t>(bytes.begin() + static_cast<long>(start),
                                                bytes.begin() + static_cast<long>(start + 16)));
    return text + hex_record(0x03, 0, {}) + hex_record(0x01, 0, {});
}

// The records themselves are checked against the plain encoder in
// hex_writer_test; here each part's file of a random image.
TEST_F(ImageFileWriter, EveryFileMatchesAPlainEncoderOnARandomImage) {
    // With a fixed seed mt19937 yields the same image on every run, so a failure can be repeated.
    std::mt19937 random(56);
    TestImage t;
    for (int o = 0; o < 0x10000; ++o) t.at(o) = static_cast<uint8_t>(random());
    for (int first_bank : {FIRST_BANK_64K, FIRST_BANK_32K}) {
        for (ImagePart part : {PART_WHOLE, PART_EVEN, PART_ODD}) {
            for (OutputFormat format : {FORMAT_HEX, FORMAT_BINARY}) {
                SCOPED_TRACE(testing::Message() << "first bank " << first_bank << ", part " << part
                                                << ", format " << format);
                // One name for all twelve files, each written over the one before; a binary file
                // follows a longer HEX one, so leftover bytes would show in the size.
                std::string got = write(first_bank, t, format, part, "r");
                std::string want = reference_file(first_bank, t, format, part);
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
            }
        }
    }
}

// Each way a write fails comes back as its status, the old file kept.
TEST_F(ImageFileWriter, FailuresAreTold) {
    TestImage t;
    std::string old_file = path("old.bin");
    ASSERT_TRUE(write_file(old_file, "old"));
    EXPECT_EQ(write_part_file(0, t.image, FORMAT_BINARY, PART_WHOLE, path("no/such.bin").c_str(),
                              NO_WAITS),
              WRITE_OPEN_ERROR);
    EXPECT_EQ(write_part_file(0, t.image, FORMAT_BINARY, PART_WHOLE, dir_.c_str(), NO_WAITS),
              WRITE_OPEN_ERROR);
    // A file-size limit below the file's size: nothing can be written.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit drops; the hard one stays, so the process may raise it again below.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WriteStatus limited =
        write_part_file(0, t.image, FORMAT_HEX, PART_WHOLE, old_file.c_str(), NO_WAITS);
    // Put back before the expectations, as the limit holds for the whole process, later tests
    // included.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(limited, WRITE_ERROR);
    EXPECT_EQ(read_file(old_file), "old");
}

// A FIFO whose reader takes nothing: once its buffer is full the write
// waits through the caller's wait, and a wait given up fails the write.
TEST_F(ImageFileWriter, SlowReaderIsWaitedForThroughTheCallersWait) {
    std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opened first and non-blocking: this open returns without a writer, and the writer then finds
    // a reader there.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Static, so that the lambda below reaches them without a capture; hence they are reset by
    // hand.
    static int waits;
    static short waited_for;
    waits = 0;
    waited_for = 0;
    const OutputWaits give_up = {[](int, short events) {
                                     ++waits;
                                     waited_for = events;
                                     return 1;
                                 },
                                 no_wait, NO_HOLD};
    TestImage t;
    EXPECT_EQ(write_part_file(0, t.image, FORMAT_HEX, PART_WHOLE, fifo.c_str(), give_up),
              WRITE_ERROR);
    // The file's 184346 characters outgrow the FIFO's buffer, and the first wait given up ends the
    // write: no second one is tried.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(waited_for, POLLOUT);
    char first[12] = {};
    // What fitted did arrive: eleven characters are ":10", address 0000, type 00 and the first
    // data byte, 00 in a blank image. The array's twelfth element stays zero and ends the string.
    EXPECT_EQ(read(reader, first, 11), 11);
    EXPECT_STREQ(first, ":1000000000");
    close(reader);
}

}  // namespace
