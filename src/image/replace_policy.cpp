#include "image/replace_policy.h"

#include <cerrno>
#include <cstring>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "image/link_walk.h"

namespace {

// File systems that write every change to new blocks.
constexpr unsigned long BTRFS_MAGIC = 0x9123683eUL;
constexpr unsigned long BCACHEFS_MAGIC = 0xca451a4eUL;
constexpr unsigned long NILFS_MAGIC = 0x3434UL;
constexpr unsigned long ZFS_MAGIC = 0x2fc12fc1UL;
// Room they need beyond the data itself, for its bookkeeping.
constexpr unsigned long long COPY_ON_WRITE_SLACK = 1ULL << 20;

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

bool is_own_output(const struct stat& info) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && same_file(out, info);
}

void gather_replace_facts(int fd, const char* name, const struct stat& info, ReplaceFacts* facts) {
    *facts = ReplaceFacts{};
    facts->walk.dir_fd = -1;
    facts->one_link = info.st_nlink == 1;
    if (!facts->one_link) return;
    struct stat err {};
    facts->apart_from_stderr = ::fstat(STDERR_FILENO, &err) != 0 || !same_file(err, info);
    if (!facts->apart_from_stderr) return;
    facts->no_own_attributes = !has_own_attributes(fd);
    if (!facts->no_own_attributes) return;
    // A link in /proc or one to a deleted file names the open file, not its
    // text.
    LinkWalk& r = facts->walk;
    facts->name_is_a_path =
        walk_links(name, &r) == 0 && r.exists && !r.through_proc && same_file(r.info, info);
    if (!facts->name_is_a_path) return;
    // In a sticky folder only the owner of the file or of the folder may
    // rename over it.
    struct stat folder {};
    if (::fstat(r.dir_fd, &folder) != 0) return;
    uid_t me = ::geteuid();
    facts->may_rename =
        (folder.st_mode & S_ISVTX) == 0 || me == 0 || info.st_uid == me || folder.st_uid == me;
}

bool replacement_keeps_file(const ReplaceFacts& facts) {
    return facts.one_link && facts.apart_from_stderr && facts.no_own_attributes &&
           facts.name_is_a_path && facts.may_rename;
}

int copy_owner_and_mode(int fd, const struct stat& info) {
    // The owner and group given back, where the user may; then the mode,
    // which a change of owner may have cleared.
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return 1;
    if ((mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) &&
        ::fchown(fd, info.st_uid, info.st_gid) != 0)
        return 1;
    if (::fchmod(fd, info.st_mode & 07777) != 0 || ::fstat(fd, &mine) != 0) return 1;
    if (mine.st_uid != info.st_uid || mine.st_gid != info.st_gid ||
        (mine.st_mode & 07777) != (info.st_mode & 07777))
        return 1;
    return 0;
}

bool out_of_room(int error) { return error == ENOSPC || error == EDQUOT; }

bool room_to_overwrite(int fd, off_t bytes) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case BTRFS_MAGIC:
        case BCACHEFS_MAGIC:
        case NILFS_MAGIC:
        case ZFS_MAGIC: break;
        default: return true;
    }
    using Bytes = unsigned long long;
    return static_cast<Bytes>(fs.f_bavail) * static_cast<Bytes>(fs.f_bsize) >=
           static_cast<Bytes>(bytes) + COPY_ON_WRITE_SLACK;
}
