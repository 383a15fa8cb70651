// Writes the sample images into a folder: sample64.bin and sample32.bin,
// and each as an even/odd pair (sample64.even, sample64.odd, ...).
#include <cstdio>
#include <string>

#include "sample_image.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    const struct {
        const char* stem;
        int first_bank;
    } sizes[] = {{"sample64", 0}, {"sample32", 2}};
    for (const auto& s : sizes) {
        make_sample_image(s.first_bank, image);
        std::string base = dir + "/" + s.stem;
        if (write_sample_file(base + ".bin", s.first_bank, image, 2) != 0 ||
            write_sample_file(base + ".even", s.first_bank, image, 0) != 0 ||
            write_sample_file(base + ".odd", s.first_bank, image, 1) != 0) {
            (void)std::fprintf(stderr, "make_samples: cannot write %s files\n", base.c_str());
            return 1;
        }
    }
    return 0;
}
