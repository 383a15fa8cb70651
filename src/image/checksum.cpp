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
