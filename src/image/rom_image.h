// The BIOS image in memory: four 16 KB banks addressed as F000:0000-FFFF,
// and the image sizes as a first bank in use.
#pragma once

#include <cstdint>

constexpr int BANK_COUNT = 4;
constexpr int BANK_SIZE = 0x4000;
constexpr int FIRST_BANK_64K = 0;
constexpr int FIRST_BANK_32K = 2;

constexpr int MODEL_BYTE_OFFSET = 0xFFFE;
constexpr int CHECKSUM_BYTE_OFFSET = 0xFFFF;
constexpr uint8_t MODEL_PC_AT = 0xFC;

struct RomImage {
    uint8_t* bank[BANK_COUNT];
};

enum ImagePart { PART_EVEN = 0, PART_ODD = 1, PART_WHOLE = 2 };

// The byte at image offset (F000:offset).
inline uint8_t image_byte(const RomImage& image, int offset) {
    return image.bank[offset / BANK_SIZE][offset % BANK_SIZE];
}
inline uint8_t& image_byte(RomImage& image, int offset) {
    return image.bank[offset / BANK_SIZE][offset % BANK_SIZE];
}

// 0 on success, 1 when memory runs out (nothing is left allocated).
int rom_image_allocate(RomImage* image);
void rom_image_release(RomImage* image);
