#include "temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>

std::string make_temp_dir() {
    std::string templ = ::testing::TempDir() + "drivetab-test-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
}

void remove_tree(const std::string& dir) {
    nftw(
        dir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}
