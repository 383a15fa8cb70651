/*
 * Builds a flat 64 KB image in memory, cuts it into the bytes of a whole, even or odd part, and
 * writes those to files. write_sample_set drives the rest: for each size it fills one shared
 * buffer with make_sample_image, then passes it to write_sample_file once per part. The checksum
 * goes in last, so any later change to the image must recompute it.
 */
#include "sample_image.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "image/bank_walk.h"

namespace {

struct SampleDriveType {
    int type;
    int cylinders, heads, precomp, ecc, control, landing, sectors;
};

// The standard AT drive types.
// clang-format off
const SampleDriveType SAMPLE_DRIVE_TYPES[] = {
    {1, 306, 4, 128, 11, 0, 305, 17},    {2, 615, 4, 300, 11, 0, 615, 17},
    {3, 615, 6, 300, 11, 0, 615, 17},    {4, 940, 8, 512, 11, 0, 940, 17},
    {5, 940, 6, 512, 11, 0, 940, 17},    {6, 615, 4, -1, 11, 0, 615, 17},
    {7, 462, 8, 256, 11, 0, 511, 17},    {8, 733, 5, -1, 11, 0, 733, 17},
    {9, 900, 15, -1, 11, 8, 901, 17},    {10, 820, 3, -1, 11, 0, 820, 17},
    {11, 855, 5, -1, 11, 0, 855, 17},    {12, 855, 7, -1, 11, 0, 855, 17},
    {13, 306, 8, 128, 11, 0, 319, 17},   {14, 733, 7, -1, 11, 0, 733, 17},
    {16, 612, 4, 0, 11, 0, 663, 17},     {17, 977, 5, 300, 11, 0, 977, 17},
    {18, 977, 7, -1, 11, 0, 977, 17},    {19, 1024, 7, 512, 11, 0, 1023, 17},
    {20, 733, 5, 300, 11, 0, 732, 17},   {21, 733, 7, 300, 11, 0, 732, 17},
    {22, 733, 5, 300, 11, 0, 733, 17},   {23, 306, 4, 0, 11, 0, 336, 17},
};
// clang-format on

void put16(uint8_t* p, int value) {
    // Low byte first: 615 (267h) is stored as 67h 02h, and -1 as FFh FFh.
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void make_sample_image(int first_bank, uint8_t* image) {
    for (int i = 0; i < SAMPLE_IMAGE_SPAN; ++i) image[i] = 0;
    for (const SampleDriveType& t : SAMPLE_DRIVE_TYPES) {
        // Entries are 16 bytes and types count from 1, so type 2 starts at E411h. Type 15 has no
        // row and stays zero, as do the entry bytes not set below.
        uint8_t* e = image + 0xE401 + static_cast<ptrdiff_t>(t.type - 1) * 16;
        put16(e + 0, t.cylinders);
        e[2] = static_cast<uint8_t>(t.heads);
        put16(e + 5, t.precomp);
        e[7] = static_cast<uint8_t>(t.ecc);
        e[8] = static_cast<uint8_t>(t.control);
        put16(e + 12, t.landing);
        e[14] = static_cast<uint8_t>(t.sectors);
    }
    image[0xFFFE] = 0xFC;
    unsigned sum = 0;
    for (int i = first_bank * 0x4000; i < 0xFFFF; ++i) sum += image[i];
    // A sum ending in 34h gives CCh; one ending in 00h gives 100h, which the mask turns into 0.
    image[0xFFFF] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
}

std::string sample_part_bytes(const uint8_t* image, int first_bank, ImagePart part) {
    // The banks of a flat image; gather_part only reads through them.
    auto* flat = const_cast<uint8_t*>(image);
    RomImage banks{};
    for (int b = 0; b < BANK_COUNT; ++b)
        banks.bank[b] = flat + static_cast<ptrdiff_t>(b) * BANK_SIZE;
    int length = part_length(first_bank, part);
    std::string bytes(static_cast<size_t>(length), '\0');
    auto* into = reinterpret_cast<uint8_t*>(bytes.data());
    const uint8_t* got = gather_part(banks, first_bank, part, 0, length, into);
    // gather_part may return a pointer other than into, and then the bytes still have to be
    // copied.
    if (got != into) std::memcpy(into, got, static_cast<size_t>(length));
    return bytes;
}

int write_sample_file(const std::string& path, int first_bank, const uint8_t* image,
                      ImagePart part) {
    std::string bytes = sample_part_bytes(image, first_bank, part);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    int failed = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() ? 0 : 1;
    // Closing flushes buffered data, so a failure here counts even when fwrite succeeded.
    return std::fclose(f) == 0 ? failed : 1;
}

int write_sample_set(const std::string& dir) {
    // Static keeps 64 KB off the stack; make_sample_image clears it, so nothing carries over
    // between sizes.
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    const struct {
        const char* stem;
        int first_bank;
    } sizes[] = {{"sample64", FIRST_BANK_64K}, {"sample32", FIRST_BANK_32K}};
    const struct {
        const char* suffix;
        ImagePart part;
    } parts[] = {{".bin", PART_WHOLE}, {".even", PART_EVEN}, {".odd", PART_ODD}};
    // The first failure ends the run, leaving files already written in place.
    for (const auto& s : sizes) {
        make_sample_image(s.first_bank, image);
        for (const auto& p : parts)
            if (write_sample_file(dir + "/" + s.stem + p.suffix, s.first_bank, image, p.part) != 0)
                return 1;
    }
    return 0;
}
