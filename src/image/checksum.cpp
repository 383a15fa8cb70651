#include "image/checksum.h"

#include <cstddef>

namespace {

constexpr uintptr_t VECTOR_ALIGN = 16;

uint8_t byte_sum(const uint8_t* bytes, const uint8_t* end) {
    uint8_t sum = 0;
    for (; bytes < end; ++bytes) sum = static_cast<uint8_t>(sum + *bytes);
    return sum;
}

}  // namespace

int image_checksum(int first_bank, const RomImage& image) {
    // An 8-bit accumulator wraps exactly as the sum is defined, and lets the
    // compiler add 16 bytes at a time; unrolled, the loop's own counting
    // stops costing more than the additions. The middle of a bank is added
    // from 16-byte boundaries, where each addition reads memory itself,
    // with no separate load (a bank from malloc starts on one).
    uint8_t sum = 0;
    for (int b = first_bank; b < BANK_COUNT; ++b) {
        const uint8_t* bytes = image.bank[b];
        const uint8_t* end = bytes + BANK_SIZE;
        const auto start = reinterpret_cast<uintptr_t>(bytes);
        const auto* middle = bytes + ((VECTOR_ALIGN - start % VECTOR_ALIGN) % VECTOR_ALIGN);
        const auto middle_length = static_cast<size_t>(end - middle) & ~(VECTOR_ALIGN - 1);
        const auto* aligned =
            static_cast<const uint8_t*>(__builtin_assume_aligned(middle, VECTOR_ALIGN));
        sum = static_cast<uint8_t>(sum + byte_sum(bytes, middle));
#pragma GCC unroll 8
        for (size_t i = 0; i < middle_length; ++i) sum = static_cast<uint8_t>(sum + aligned[i]);
        sum = static_cast<uint8_t>(sum + byte_sum(middle + middle_length, end));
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
