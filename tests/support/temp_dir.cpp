/*
 * Makes and deletes scratch folders through the C library, and respells an absolute path as a
 * climb from home.
 */
#include "temp_dir.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <pwd.h>
#include <unistd.h>

std::string make_temp_dir() {
    std::string templ = ::testing::TempDir() + "drivetab-test-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
}

void remove_tree(const std::string& dir) {
    // FTW_DEPTH visits contents before their folder, which remove could not delete while full.
    nftw(
        dir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}

std::string through_home(const std::string& path) {
    const passwd* account = getpwuid(getuid());
    char home[PATH_MAX];
    if (account == nullptr || realpath(account->pw_dir, home) == nullptr) return "";
    std::string up = "~/";
    // Each folder level adds one "../": with home /home/u, /tmp/x becomes ~/../../tmp/x.
    for (const char* p = home; *p != '\0'; ++p)
        if (*p == '/' && p[1] != '\0') up += "../";
    return up + path.substr(1);
}
