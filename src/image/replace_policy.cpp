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

SafeKind kind_of_existing(const struct stat& info) {
    // The program's own standard output, by whatever name: the image goes
    // out through it, between the lines of the dialogue.
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && same_file(out, info))
        return S_ISREG(out.st_mode) ? SAFE_OWN_OUTPUT : SAFE_OWN_STREAM;
    return S_ISREG(info.st_mode) ? SAFE_REPLACE : SAFE_STREAM;
}

int replacement_allowed(SafeFile* file, const char* name, const struct stat& info) {
    // A second link would keep the old contents; the file behind standard
    // error would stay the old one for the program.
    if (info.st_nlink != 1) return 1;
    struct stat err {};
    if (::fstat(STDERR_FILENO, &err) == 0 && same_file(err, info)) return 1;
    if (has_own_attributes(file->target_fd)) return 1;
    // Only a name whose links are paths can be replaced: a link in /proc or
    // one to a deleted file names the open file, not its text.
    LinkWalk r{};
    if (walk_links(name, &r) != 0) return 1;
    file->dir_fd = r.dir_fd;
    if (!r.exists || r.through_proc || !same_file(r.info, info)) return 1;
    std::memcpy(file->base, r.base, sizeof file->base);
    // In a sticky folder only the owner of the file or of the folder may
    // rename over it.
    struct stat folder {};
    if (::fstat(file->dir_fd, &folder) != 0) return 1;
    uid_t me = ::geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && info.st_uid != me && folder.st_uid != me)
        return 1;
    return 0;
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
