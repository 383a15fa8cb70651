#include "image/replace_policy.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Extended attributes a new file would not carry: ACLs, user and trusted
// ones. Security labels are the system's, given to a new file as well.
bool has_own_attributes(int fd) {
    char names[4096];
    ssize_t length = ::flistxattr(fd, names, sizeof names);
    if (length < 0) return errno == ERANGE;
    for (ssize_t at = 0; at < length;) {
        const char* attribute = names + at;
        if (std::strncmp(attribute, "security.", 9) != 0) return true;
        at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
    }
    return false;
}

}  // namespace

ReplaceFacts unknown_replace_facts() {
    return ReplaceFacts{true, true, true, true, true, true, true, true, true, true, true};
}

void gather_replace_facts(int fd, const char* name, const struct stat& info, ReplaceFacts* facts,
                          LinkWalk* walk) {
    *walk = LinkWalk{};
    walk->dir_fd = -1;
    facts->one_link = info.st_nlink == 1;
    if (!facts->one_link) return;
    struct stat err {};
    facts->apart_from_stderr = ::fstat(STDERR_FILENO, &err) != 0 || !same_file(err, info);
    if (!facts->apart_from_stderr) return;
    facts->no_own_attributes = !has_own_attributes(fd);
    if (!facts->no_own_attributes) return;
    // A link in /proc or one to a deleted file names the open file, not its
    // text.
    facts->name_is_a_path = walk_links(name, walk) == 0 && walk->exists && !walk->through_proc &&
                            same_file(walk->info, info);
    if (!facts->name_is_a_path) return;
    // In a sticky folder only the owner of the file or of the folder may
    // rename over it.
    struct stat folder {};
    if (::fstat(walk->dir_fd, &folder) != 0) {
        facts->may_rename = false;
        return;
    }
    uid_t me = ::geteuid();
    facts->may_rename =
        (folder.st_mode & S_ISVTX) == 0 || me == 0 || info.st_uid == me || folder.st_uid == me;
}

SafeWay choose_way(const ReplaceFacts& facts) {
    if (!facts.regular || !facts.apart_from_stdout) return SAFE_STREAM;
    bool same_file_back = facts.one_link && facts.apart_from_stderr && facts.no_own_attributes &&
                          facts.name_is_a_path && facts.may_rename;
    if (same_file_back && facts.temp_made && facts.room_for_copy) return SAFE_REPLACE;
    if (!facts.exists || !facts.room_to_overwrite) return SAFE_NO_WAY;
    return SAFE_IN_PLACE;
}
