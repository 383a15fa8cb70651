#include "image/checksum.h"

#include "console/console.h"

int image_checksum(int first_bank, const RomImage& image) {
    // An 8-bit accumulator wraps exactly as the sum is defined, and lets the
    // compiler add 16 bytes at a time; unrolled, the loop's own counting
    // stops costing more than the additions.
    uint8_t sum = 0;
    for (int b = first_bank; b < BANK_COUNT; ++b) {
        const uint8_t* bytes = image.bank[b];
#pragma GCC unroll 8
        for (int i = 0; i < BANK_SIZE; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

int validate_image(int first_bank, const RomImage& image) {
    if (image_byte(image, MODEL_BYTE_OFFSET) != MODEL_PC_AT) {
        console_write("\n\a? Not an IBM PC/AT or Compatible BIOS\n");
        return 1;
    }
    int sum = image_checksum(first_bank, image);
    if (sum == 0) return 0;
    console_printf("\n\a? ROM Image Checksum Error (0x%x)\n", sum);
    return 1;
}

void correct_checksum(int first_bank, RomImage& image) {
    int sum = image_checksum(first_bank, image);
    if (sum == 0) return;
    uint8_t& check = image_byte(image, CHECKSUM_BYTE_OFFSET);
    int old_value = check;
    check = static_cast<uint8_t>((old_value - sum) & 0xFF);
    // The checksum byte is F000:FFFF either way; a 32 KB ROM is seen as
    // segment F800.
    console_printf("\n  BIOS Checksum Byte (@%04X:FFFF) Modified (0x%02X -> 0x%02X)",
                   first_bank == FIRST_BANK_32K ? 0xF800u : 0xF000u,
                   static_cast<unsigned>(old_value), static_cast<unsigned>(check));
}
