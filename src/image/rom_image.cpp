/*
 * Gives each bank a heap block of its own, its bytes not initialised, and frees them again,
 * nulling the pointers so that a second release does nothing.
 */
#include "image/rom_image.h"

#include <cstdlib>

int rom_image_allocate(RomImage* image) {
    for (int i = 0; i < BANK_COUNT; ++i) {
        image->bank[i] = static_cast<uint8_t*>(std::malloc(BANK_SIZE));
        if (image->bank[i] == nullptr) {
            for (int j = 0; j < i; ++j) std::free(image->bank[j]);
            return 1;
        }
    }
    return 0;
}

void rom_image_release(RomImage* image) {
    for (int i = 0; i < BANK_COUNT; ++i) {
        std::free(image->bank[i]);
        image->bank[i] = nullptr;
    }
}
