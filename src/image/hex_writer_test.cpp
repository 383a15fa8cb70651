/*
 * Compares the vector-made record text of hex_put_records with records whose text is known or
 * built one at a time by hex_record. The helper encode runs the writer and checks where it
 * stopped, reference builds the same text the plain way, and line cuts out one record. Fixed
 * examples pin down single checksums, and the last test compares whole stretches character by
 * character.
 */
#include "image/hex_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hex_record.h"

namespace {

// The records of bytes from address on, as hex_put_records writes them; a
// character past the promised length that changes fails the test.
std::string encode(unsigned address, const std::vector<uint8_t>& bytes) {
    // The size of bytes must be a multiple of HEX_GROUP_BYTES, because the writer makes whole
    // groups of sixteen records.
    size_t length = hex_records_length(bytes.size());
    // One character more than promised; '#' does not occur in record text, so a record character
    // written there is noticed.
    std::string text(length + 1, '#');
    char* end = hex_put_records(text.data(), address, bytes.data(), bytes.size());
    EXPECT_EQ(end, text.data() + length);
    EXPECT_EQ(text.back(), '#') << "written past the records";
    text.pop_back();
    return text;
}

// The plain way: one record, one byte at a time.
std::string reference(unsigned address, const std::vector<uint8_t>& bytes) {
    // Takes slices of exactly 16 bytes, so the size of bytes must be a multiple of 16.
    std::string text;
    for (size_t start = 0; start < bytes.size(); start += 16)
        text += hex_record(0x00, (address + static_cast<unsigned>(start)) & 0xFFFF,
                           std::vector<uint8_t>(bytes.begin() + static_cast<long>(start),
                                                bytes.begin() + static_cast<long>(start + 16)));
    return text;
}

// Works because each record line has the same 45 characters: record 1 starts at character 45.
std::string line(const std::string& text, size_t n) {
    return text.substr(n * HEX_LINE_LENGTH, HEX_LINE_LENGTH);
}

TEST(HexWriter, ZeroAndCountingRecords) {
    std::vector<uint8_t> bytes(0x10000, 0);
    for (int i = 0; i < 16; ++i) bytes[0x10 + i] = static_cast<uint8_t>(i + 1);
    std::string text = encode(0, bytes);
    ASSERT_EQ(text.size(), 4096 * HEX_LINE_LENGTH);
    EXPECT_EQ(line(text, 0), ":1000000000000000000000000000000000000000F0\r\n");
    // 10h + 00h + 10h for count and address plus 88h for the data 1 to 16 is A8h, and 100h - A8h
    // is the 58h at the end.
    EXPECT_EQ(line(text, 1), ":100010000102030405060708090A0B0C0D0E0F1058\r\n");
    EXPECT_EQ(line(text, 4095), ":10FFF0000000000000000000000000000000000001\r\n");
}

TEST(HexWriter, HighBytesCountUnsignedInRecordChecksum) {
    std::vector<uint8_t> bytes(HEX_GROUP_BYTES, 0);
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(0xF0 + i);
    EXPECT_EQ(line(encode(0, bytes), 0), ":10000000F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF78\r\n");
}

TEST(HexWriter, ClosingRecordsAreTheEndOfFileAfterAnEmptyStartAddress) {
    EXPECT_EQ(std::string(HEX_CLOSING, HEX_CLOSING_LENGTH),
              hex_record(0x03, 0, {}) + hex_record(0x01, 0, {}));
}

TEST(HexWriter, EveryRecordMatchesAPlainEncoderOnRandomBytes) {
    std::mt19937 random(56);
    // Both fields must be multiples of 256. The stretch at 7E00h runs through three groups, so the
    // high address byte changes twice, from 7Eh to 80h.
    struct Stretch {
        unsigned address;
        size_t length;
    };
    // Whole images, halves, and a few groups in the middle of the range.
    const Stretch STRETCHES[] = {
        {0, 0x10000}, {0, 0x8000}, {0x4000, 0x4000}, {0x7E00, 0x300}, {0xFF00, HEX_GROUP_BYTES}};
    for (int round = 0; round < 3; ++round) {
        // Runs of equal bytes and all-FF stretches beside noise, so every
        // digit and record checksum value turns up.
        std::vector<uint8_t> bytes(0x10000);
        // In round 1 the sixteen bytes of a record are equal, 37 times the record's number modulo
        // 256: record 1 holds 25h.
        for (size_t o = 0; o < bytes.size(); ++o)
            bytes[o] = static_cast<uint8_t>(round == 1 ? (o / 16 * 37) : random());
        if (round == 2)
            for (size_t o = 0x1000; o < 0x1400; ++o) bytes[o] = 0xFF;
        for (const Stretch& s : STRETCHES) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", address " << s.address
                                            << ", length " << s.length);
            // Taken from the start of bytes whatever the address is; the address only changes the
            // records' address and checksum digits.
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(s.length));
            std::string got = encode(s.address, part);
            std::string want = reference(s.address, part);
            // Checked first so that the loop below cannot index past the end of got.
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
        }
    }
}

}  // namespace
