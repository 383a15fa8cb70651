#include "image/checksum.h"

#include "console/console.h"

int image_checksum(int first_bank, const RomImage& image) {
    unsigned sum = 0;
    for (int b = first_bank; b < BANK_COUNT; ++b) {
        const uint8_t* bytes = image.bank[b];
        for (int i = 0; i < BANK_SIZE; ++i) sum += bytes[i];
    }
    return static_cast<int>(sum & 0xFFu);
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
