/*
 * Makes uniquely named folders for tests and deletes whole trees again; the default parent comes
 * from TEST_TMPDIR, or is /tmp when that is unset or empty.
 */
#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

std::string make_scratch_folder_in(const std::string& parent, const char* prefix) {
    std::string templ = parent + prefix + "-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) return "";
    return templ;
}

std::string make_scratch_folder(const char* prefix) {
    const char* tmp = std::getenv("TEST_TMPDIR");
    std::string parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (parent.back() != '/') parent += '/';
    std::string dir = make_scratch_folder_in(parent, prefix);
    if (dir.empty()) std::abort();
    return dir;
}

void remove_tree(const std::string& dir) {
    // FTW_DEPTH visits the contents before their folder, since std::remove deletes a directory
    // only once it is empty.
    nftw(
        dir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}
