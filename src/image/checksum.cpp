#include "image/checksum.h"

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

ImageCheck check_image(int first_bank, const RomImage& image) {
    if (image_byte(image, MODEL_BYTE_OFFSET) != MODEL_PC_AT) return {IMAGE_NOT_AT, 0};
    int sum = image_checksum(first_bank, image);
    return {sum == 0 ? IMAGE_VALID : IMAGE_BAD_SUM, sum};
}

ChecksumFix correct_checksum(int first_bank, RomImage& image) {
    int sum = image_checksum(first_bank, image);
    uint8_t& check = image_byte(image, CHECKSUM_BYTE_OFFSET);
    ChecksumFix fix{check, check};
    if (sum == 0) return fix;
    check = static_cast<uint8_t>((fix.old_byte - sum) & 0xFF);
    fix.new_byte = check;
    return fix;
}
