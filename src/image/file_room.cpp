#include "image/file_room.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statfs.h>

namespace {

// File systems that write every change to new blocks.
constexpr unsigned long BTRFS_MAGIC = 0x9123683eUL;
constexpr unsigned long BCACHEFS_MAGIC = 0xca451a4eUL;
constexpr unsigned long NILFS_MAGIC = 0x3434UL;
constexpr unsigned long ZFS_MAGIC = 0x2fc12fc1UL;
// Room they need beyond the data itself, for its bookkeeping.
constexpr unsigned long long COPY_ON_WRITE_SLACK = 1ULL << 20;

}  // namespace

int reserve_space(int fd, off_t length) {
    int result = 0;
    do result = ::posix_fallocate(fd, 0, length);
    while (result == EINTR);
    return result;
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
