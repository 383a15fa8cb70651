/*
 * Replaces a leading tilde part of a file name with a home folder. expand_home_with does the
 * parsing and takes the lookup as a parameter, so it can run without the password database;
 * expand_home supplies the real one.
 */
#include "entry/home_name.h"

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

// The environment's HOME is not used: the program reads no environment.
const char* password_home(const char* user) {
    // The result lies in storage the next such call may overwrite, so it is used at once.
    const passwd* account = user[0] == '\0' ? ::getpwuid(::getuid()) : ::getpwnam(user);
    return account != nullptr ? account->pw_dir : nullptr;
}

int copy_name(const char* name, char* path, size_t path_size) {
    size_t length = std::strlen(name);
    // Equal length fails too, as the NUL needs a byte.
    if (length >= path_size) return 1;
    std::memcpy(path, name, length + 1);
    return 0;
}

}  // namespace

int expand_home_with(const char* name, char* path, size_t path_size, HomeLookup lookup) {
    const char* slash = name[0] == '~' ? std::strchr(name, '/') : nullptr;
    if (slash == nullptr) return copy_name(name, path, path_size);
    char user[256];
    // For "~bob/at.bin" the slash is at 4, giving 3.
    size_t user_length = static_cast<size_t>(slash - name) - 1;
    if (user_length >= sizeof user) return copy_name(name, path, path_size);
    std::memcpy(user, name + 1, user_length);
    user[user_length] = '\0';
    const char* home = lookup(user);
    if (home == nullptr || home[0] == '\0') return copy_name(name, path, path_size);
    int written = std::snprintf(path, path_size, "%s%s", home, slash);
    // snprintf returns the full length wanted, so a cut result shows as path_size or more.
    return written < 0 || static_cast<size_t>(written) >= path_size ? 1 : 0;
}

int expand_home(const char* name, char* path, size_t path_size) {
    return expand_home_with(name, path, path_size, password_home);
}
