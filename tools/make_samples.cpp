// Writes the sample images into a folder: sample64.bin and sample32.bin,
// and each as an even/odd pair (sample64.even, sample64.odd, ...).
#include <cstdio>
#include <string>

#include "sample_image.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    if (write_sample_set(dir) != 0) {
        (void)std::fprintf(stderr, "make_samples: cannot write the sample files in %s\n",
                           dir.c_str());
        return 1;
    }
    return 0;
}
