/*
 * Holds gather_part and scatter_part to a byte-by-byte formula for where a part's bytes lie. The
 * gather and scatter tests pair each first bank with each part, take the stretches for that pair
 * and find every byte through offset_of. One generator per test supplies both image contents and
 * random stretches, so its fixed seed repeats a failing case only while the order of draws stays
 * the same. The other tests pin the file lengths and tell by pointer whether a gather copied.
 */
#include "image/bank_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_image.h"

namespace {

// Image offset of byte k of a part's file, worked out the plain way.
int offset_of(int first_bank, ImagePart part, int k) {
    // Byte 3 of the odd half of a 32 KB image, for example, is at 0x8000 + 6 + 1 = 0x8007. Image
    // offsets run on from bank to bank, so no split is needed here.
    int base = first_bank * BANK_SIZE;
    if (part == PART_WHOLE) return base + k;
    return base + 2 * k + (part == PART_ODD ? 1 : 0);
}

void fill_random(TestImage& t, std::mt19937& random) {
    for (int o = 0; o < 0x10000; ++o) t.at(o) = static_cast<uint8_t>(random());
}

struct Stretch {
    int position;
    int length;
};

// Block-sized and odd-sized stretches, at the start, across a bank
// boundary, unaligned and to the end of the file.
std::vector<Stretch> stretches(int first_bank, ImagePart part, std::mt19937& random) {
    int total = part_length(first_bank, part);
    int per_bank = part == PART_WHOLE ? BANK_SIZE : BANK_SIZE / 2;
    // Halves move 16 bytes at a time, then singly: 37 bytes from 5 before a bank's end split into
    // 5 single ones and two full vectors, and 32 from 16 before it into one vector on each side.
    // The last entry is exactly the second bank, which even a 32 KB image's file has.
    std::vector<Stretch> list = {{0, FILE_BLOCK_SIZE}, {0, total},          {per_bank - 5, 37},
                                 {per_bank - 16, 32},  {total - 1, 1},      {3, 0},
                                 {total - 100, 100},   {per_bank, per_bank}};
    for (int i = 0; i < 40; ++i) {
        int position = static_cast<int>(random() % static_cast<unsigned>(total));
        // The + 1 lets a stretch reach the end of the file: from position total - 1 the length is
        // 0 or 1.
        int length = static_cast<int>(random() % static_cast<unsigned>(total - position + 1));
        list.push_back({position, length});
    }
    return list;
}

const ImagePart PARTS[] = {PART_WHOLE, PART_EVEN, PART_ODD};
const int FIRST_BANKS[] = {FIRST_BANK_64K, FIRST_BANK_32K};

TEST(BankWalk, PartLengths) {
    EXPECT_EQ(part_length(FIRST_BANK_64K, PART_WHOLE), 0x10000);
    EXPECT_EQ(part_length(FIRST_BANK_64K, PART_EVEN), 0x8000);
    EXPECT_EQ(part_length(FIRST_BANK_32K, PART_WHOLE), 0x8000);
    EXPECT_EQ(part_length(FIRST_BANK_32K, PART_ODD), 0x4000);
}

TEST(BankWalk, GatherTakesThePartsBytesInFileOrder) {
    std::mt19937 random(12);
    TestImage t;
    fill_random(t, random);
    std::vector<uint8_t> scratch(0x10000);
    for (int first_bank : FIRST_BANKS) {
        for (ImagePart part : PARTS) {
            for (Stretch s : stretches(first_bank, part, random)) {
                SCOPED_TRACE(testing::Message() << "first bank " << first_bank << ", part " << part
                                                << ", " << s.position << "+" << s.length);
                const uint8_t* got =
                    gather_part(t.image, first_bank, part, s.position, s.length, scratch.data());
                // The result may lie in a bank or in scratch, so the bytes are read through the
                // returned pointer.
                for (int k = 0; k < s.length; ++k)
                    ASSERT_EQ(got[k], t.at(offset_of(first_bank, part, s.position + k))) << k;
            }
        }
    }
}

TEST(BankWalk, ScatterStoresThePartsBytesAndNothingElse) {
    std::mt19937 random(34);
    TestImage t;
    TestImage before;
    std::vector<uint8_t> bytes(0x10000);
    for (int first_bank : FIRST_BANKS) {
        for (ImagePart part : PARTS) {
            for (Stretch s : stretches(first_bank, part, random)) {
                SCOPED_TRACE(testing::Message() << "first bank " << first_bank << ", part " << part
                                                << ", " << s.position << "+" << s.length);
                // New contents for each stretch, so that bytes stored by an earlier one cannot
                // pass for this one's.
                fill_random(t, random);
                for (int o = 0; o < 0x10000; ++o) before.at(o) = t.at(o);
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
                scatter_part(t.image, first_bank, part, s.position, bytes.data(), s.length);
                // Marks the offsets the stretch covers; all others, the other half's lane and the
                // banks below first_bank included, must still match before.
                std::vector<bool> stored(0x10000);
                for (int k = 0; k < s.length; ++k) {
                    int o = offset_of(first_bank, part, s.position + k);
                    ASSERT_EQ(t.at(o), bytes[static_cast<size_t>(k)]) << k;
                    stored[static_cast<size_t>(o)] = true;
                }
                for (int o = 0; o < 0x10000; ++o) {
                    if (!stored[static_cast<size_t>(o)]) {
                        ASSERT_EQ(t.at(o), before.at(o)) << o;
                    }
                }
            }
        }
    }
}

TEST(BankWalk, WholeStretchInOneBankIsNotCopied) {
    TestImage t;
    uint8_t scratch[2 * FILE_BLOCK_SIZE];
    EXPECT_EQ(
        gather_part(t.image, FIRST_BANK_32K, PART_WHOLE, FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, scratch),
        t.image.bank[2] + FILE_BLOCK_SIZE);
    // This stretch has 1024 bytes in bank 0 and 1024 in bank 1, so no single pointer into a bank
    // is returned for it.
    EXPECT_EQ(gather_part(t.image, FIRST_BANK_64K, PART_WHOLE, BANK_SIZE - FILE_BLOCK_SIZE,
                          2 * FILE_BLOCK_SIZE, scratch),
              scratch);
    EXPECT_EQ(gather_part(t.image, FIRST_BANK_64K, PART_EVEN, 0, FILE_BLOCK_SIZE, scratch),
              scratch);
}

}  // namespace
