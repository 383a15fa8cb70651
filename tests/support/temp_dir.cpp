/*
 * Makes the tests' temporary folders and spells absolute paths by way of the home folder.
 */
#include "temp_dir.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string make_temp_dir() { return make_scratch_folder("drivetab-test"); }

std::string through_home(const std::string& path) {
    const passwd* account = getpwuid(getuid());
    char home[PATH_MAX];
    if (account == nullptr || realpath(account->pw_dir, home) == nullptr) return "";
    std::string up = "~/";
    // One "../" per component: /home/u gives "~/../../", while a home of / adds none.
    for (const char* p = home; *p != '\0'; ++p)
        if (*p == '/' && p[1] != '\0') up += "../";
    return up + path.substr(1);
}
