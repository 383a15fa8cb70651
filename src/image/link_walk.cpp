#include "image/link_walk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "image/fd_io.h"

namespace {

// Same bound as the kernel's: more links than this in a row is a loop.
constexpr int MAX_LINK_HOPS = 40;
constexpr long PROC_FS_MAGIC = 0x9fa0;

// Splits path into its folder, opened relative to at (O_PATH), and its
// last part. 1 when the last part is missing or names a folder.
int open_parent(int at, const char* path, int* dir_fd, char* base) {
    const char* slash = std::strrchr(path, '/');
    const char* last = slash == nullptr ? path : slash + 1;
    size_t length = std::strlen(last);
    if (length == 0 || length > NAME_MAX || std::strcmp(last, ".") == 0 ||
        std::strcmp(last, "..") == 0)
        return 1;
    char dir[PATH_MAX];
    if (slash == nullptr) {
        std::strcpy(dir, ".");
    } else {
        size_t dir_length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (dir_length >= sizeof dir) return 1;
        std::memcpy(dir, path, dir_length);
        dir[dir_length] = '\0';
    }
    int fd = ::openat(at, dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::memcpy(base, last, length + 1);
    *dir_fd = fd;
    return 0;
}

bool on_proc(int dir_fd) {
    struct statfs fs {};
    return ::fstatfs(dir_fd, &fs) == 0 && fs.f_type == PROC_FS_MAGIC;
}

}  // namespace

int walk_links(const char* name, LinkWalk* r) {
    r->dir_fd = -1;
    r->exists = false;
    r->through_proc = false;
    if (std::strlen(name) >= PATH_MAX) return 1;
    if (open_parent(AT_FDCWD, name, &r->dir_fd, r->base) != 0) return 1;
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        if (::fstatat(r->dir_fd, r->base, &r->info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return 0;
            break;
        }
        if (!S_ISLNK(r->info.st_mode)) {
            r->exists = true;
            return 0;
        }
        if (on_proc(r->dir_fd)) r->through_proc = true;
        char text[PATH_MAX];
        ssize_t n = ::readlinkat(r->dir_fd, r->base, text, sizeof text);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof text) break;
        text[n] = '\0';
        // A relative link is relative to the folder holding it.
        int next = -1;
        int status = open_parent(text[0] == '/' ? AT_FDCWD : r->dir_fd, text, &next, r->base);
        close_fd(&r->dir_fd);
        if (status != 0) return 1;
        r->dir_fd = next;
    }
    close_fd(&r->dir_fd);
    return 1;
}
