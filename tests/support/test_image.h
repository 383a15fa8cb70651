// A zero-filled image owned by a test, freed when it goes out of scope.
#pragma once

#include "image/rom_image.h"

#include <cstring>

struct TestImage {
    RomImage image{};
    TestImage() {
        rom_image_allocate(&image);
        for (uint8_t* bank : image.bank) std::memset(bank, 0, BANK_SIZE);
    }
    ~TestImage() { rom_image_release(&image); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
    uint8_t& at(int offset) { return image_byte(image, offset); }
};
