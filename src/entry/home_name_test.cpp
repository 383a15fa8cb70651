/*
 * Checks how a leading tilde in a file name becomes a home folder, and which names must pass
 * through unchanged. Most tests give expand_home_with the made-up users of fake_home, so their
 * results do not depend on the machine. The last one runs expand_home against the real password
 * database and compares it with what getent prints.
 */
#include "entry/home_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "prerequisites.h"

namespace {

// An empty home and nullptr are separate answers, yet the table expects both to leave the typed
// name alone.
const char* fake_home(const char* user) {
    if (std::strcmp(user, "") == 0) return "/home/me";
    if (std::strcmp(user, "bob") == 0) return "/srv/bob";
    if (std::strcmp(user, "nohome") == 0) return "";
    if (std::strlen(user) >= 200) return "/srv/long";  // a user of any long name
    return nullptr;
}

struct Case {
    const char* typed;
    const char* opened;
};

// Without a slash, "~" and "~bob" stay as typed, and a tilde after a space or further in is an
// ordinary character.
const Case CASES[] = {
    {"~/roms/bios.bin", "/home/me/roms/bios.bin"},
    {"~/", "/home/me/"},
    {"~bob/at.bin", "/srv/bob/at.bin"},
    {"~nosuchuser/at.bin", "~nosuchuser/at.bin"},
    {"~nohome/at.bin", "~nohome/at.bin"},
    {"~", "~"},
    {"~bob", "~bob"},
    {"roms/~/bios.bin", "roms/~/bios.bin"},
    {" ~/bios.bin", " ~/bios.bin"},
    {"bios~.bin", "bios~.bin"},
    {"xbob/a~", "xbob/a~"},
    {"", ""},
};

TEST(ExpandHome, LeadingTildeOnly) {
    for (const Case& c : CASES) {
        char path[PATH_MAX];
        EXPECT_EQ(expand_home_with(c.typed, path, sizeof path, fake_home), 0) << c.typed;
        EXPECT_STREQ(path, c.opened) << c.typed;
    }
}

// A user name as long as a name may be is looked up; one longer is no
// user's, and the name stays as typed.
TEST(ExpandHome, UserNameOfUpTo255Letters) {
    char path[PATH_MAX];
    const std::string longest = "~" + std::string(255, 'u') + "/x";
    EXPECT_EQ(expand_home_with(longest.c_str(), path, sizeof path, fake_home), 0);
    EXPECT_STREQ(path, "/srv/long/x");
    // fake_home would answer for 256 letters too, so the unchanged name shows that the length
    // limit lies in expand_home_with.
    const std::string longer = "~" + std::string(256, 'u') + "/x";
    EXPECT_EQ(expand_home_with(longer.c_str(), path, sizeof path, fake_home), 0);
    EXPECT_EQ(std::string(path), longer);
}

TEST(ExpandHome, ResultThatDoesNotFitFails) {
    char path[16];
    // "/home/me" and "/012345" make 15 characters, which with the terminating null fill all 16
    // bytes; one more digit fails.
    EXPECT_EQ(expand_home_with("~/012345", path, sizeof path, fake_home), 0);
    EXPECT_STREQ(path, "/home/me/012345");
    EXPECT_EQ(expand_home_with("~/0123456", path, sizeof path, fake_home), 1);
    // A name without a tilde is held to the same limit.
    EXPECT_EQ(expand_home_with("plain-name-too-long", path, sizeof path, fake_home), 1);
}

// The user's home as getent reads it from the password database.
std::string getent_home(const std::string& user) {
    std::string command = "getent passwd '" + user + "' | cut -d: -f6";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char line[PATH_MAX] = "";
    if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
    ::pclose(pipe);
    line[std::strcspn(line, "\n")] = '\0';
    return line;
}

TEST(ExpandHome, PasswordDatabaseNotEnvironment) {
    // getent takes an all-digit key as a user ID, so no login name is needed.
    std::string mine = getent_home(std::to_string(getuid()));
    std::string root = getent_home("root");
    if (mine.empty() || root.empty()) SKIP_OR_FAIL_IN_CI("getent gives no home folder");
    const char* old_home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; later old_home only
    // tells whether HOME was set.
    std::string saved = old_home != nullptr ? old_home : "";
    ::setenv("HOME", "/nonexistent-home-from-environment", 1);
    char path[PATH_MAX];
    EXPECT_EQ(expand_home("~/a.bin", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), mine + "/a.bin");
    EXPECT_EQ(expand_home("~root/a.bin", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), root + "/a.bin");
    EXPECT_EQ(expand_home("~no-such-user-drivetab/a.bin", path, sizeof path), 0);
    EXPECT_STREQ(path, "~no-such-user-drivetab/a.bin");
    if (old_home != nullptr)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
