#include "image/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Same bound as the kernel's: more links than this in a row is a loop.
constexpr int MAX_LINK_HOPS = 40;

// Copies text into out (PATH_MAX bytes); 1 when it does not fit.
int copy_path(char* out, const char* text) {
    size_t length = std::strlen(text);
    if (length >= PATH_MAX) return 1;
    std::memcpy(out, text, length + 1);
    return 0;
}

// The directory part of path, "." when it has none.
int directory_of(const char* path, char* out) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return copy_path(out, ".");
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    std::memcpy(out, path, length);
    out[length] = '\0';
    return 0;
}

// Follows symbolic links from name to the file they end at, so that the
// file is replaced and the links stay. *info is filled and *exists set when
// that file exists. 1 on a loop, an overlong name or an unreadable path.
int resolve_target(const char* name, char* path, struct stat* info, bool* exists) {
    if (copy_path(path, name) != 0) return 1;
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        if (::lstat(path, info) != 0) {
            if (errno != ENOENT) return 1;
            *exists = false;
            return 0;
        }
        if (!S_ISLNK(info->st_mode)) {
            *exists = true;
            return 0;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(path, link, sizeof link - 1);
        if (n < 0) return 1;
        link[n] = '\0';
        if (link[0] == '/' || std::strchr(path, '/') == nullptr) {
            if (copy_path(path, link) != 0) return 1;
            continue;
        }
        // A relative link is relative to the directory holding it.
        char joined[PATH_MAX];
        char dir[PATH_MAX];
        if (directory_of(path, dir) != 0) return 1;
        int length = std::snprintf(joined, sizeof joined, "%s/%s", dir, link);
        if (length < 0 || length >= PATH_MAX) return 1;
        std::memcpy(path, joined, static_cast<size_t>(length) + 1);
    }
    return 1;
}

// Creates a fresh temporary file in the target's directory, with the
// permissions any new file of the user gets (0666 less the umask).
int create_temp(SafeFile* file) {
    char dir[PATH_MAX];
    if (directory_of(file->target, dir) != 0) return 1;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        int length = std::snprintf(file->temp, sizeof file->temp, "%s/.drivetab-%ld-%u.tmp", dir,
                                   static_cast<long>(::getpid()), attempt);
        if (length < 0 || length >= PATH_MAX) break;
        int fd = ::open(file->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file->fd = fd;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    file->temp[0] = '\0';
    return 1;
}

void sync_directory_of(const char* path) {
    char dir[PATH_MAX];
    if (directory_of(path, dir) != 0) return;
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

int safe_file_open(SafeFile* file, const char* name) {
    file->fd = -1;
    file->direct = false;
    file->temp[0] = '\0';
    struct stat info {};
    bool exists = false;
    if (resolve_target(name, file->target, &info, &exists) != 0) return 1;

    if (exists && !S_ISREG(info.st_mode)) {
        // A device or FIFO cannot be replaced, only written; a directory
        // fails here.
        file->direct = true;
        file->fd = ::open(file->target, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        return file->fd < 0 ? 1 : 0;
    }

    if (exists) {
        // The user must be allowed to write the file itself, not only its
        // directory; opening it without truncation asks the kernel.
        int probe = ::open(file->target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) return 1;
        int stat_result = ::fstat(probe, &info);
        ::close(probe);
        if (stat_result != 0) return 1;
    }

    if (create_temp(file) != 0) return 1;
    if (exists) {
        // The replacement keeps the owner (where allowed) and the permissions.
        struct stat mine {};
        if (::fstat(file->fd, &mine) == 0 &&
            (mine.st_uid != info.st_uid || mine.st_gid != info.st_gid))
            (void)::fchown(file->fd, info.st_uid, info.st_gid);
        if (::fchmod(file->fd, info.st_mode & 07777) != 0) {
            safe_file_abort(file);
            return 1;
        }
    }
    return 0;
}

int safe_file_write(SafeFile* file, const void* data, size_t length) {
    const char* next = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = ::write(file->fd, next, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        next += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int safe_file_commit(SafeFile* file) {
    if (file->direct) {
        int result = ::close(file->fd);
        file->fd = -1;
        return result == 0 ? 0 : 1;
    }
    // Data on disk before the name points at it, so a crash leaves either
    // the old file or the complete new one. File systems without fsync
    // say EINVAL and are taken as they are.
    if (::fsync(file->fd) != 0 && errno != EINVAL) {
        safe_file_abort(file);
        return 1;
    }
    int result = ::close(file->fd);
    file->fd = -1;
    if (result != 0 || ::rename(file->temp, file->target) != 0) {
        safe_file_abort(file);
        return 1;
    }
    file->temp[0] = '\0';
    sync_directory_of(file->target);
    return 0;
}

void safe_file_abort(SafeFile* file) {
    if (file->fd >= 0) ::close(file->fd);
    file->fd = -1;
    if (!file->direct && file->temp[0] != '\0') ::unlink(file->temp);
    file->temp[0] = '\0';
}
