#include "image/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "image/file_wait.h"

namespace {

// Same bound as the kernel's: more links than this in a row is a loop.
constexpr int MAX_LINK_HOPS = 40;
constexpr long PROC_FS_MAGIC = 0x9fa0;
// File systems that write every change to new blocks.
constexpr unsigned long BTRFS_MAGIC = 0x9123683eUL;
constexpr unsigned long BCACHEFS_MAGIC = 0xca451a4eUL;
constexpr unsigned long NILFS_MAGIC = 0x3434UL;
constexpr unsigned long ZFS_MAGIC = 0x2fc12fc1UL;
// Room they need beyond the data itself, for its bookkeeping.
constexpr unsigned long long COPY_ON_WRITE_SLACK = 1ULL << 20;

// Where a name leads when its symbolic links are followed one by one: a
// folder and a name in it, so that a file is replaced where it lies and
// the links stay.
struct Resolution {
    int dir_fd;
    char base[NAME_MAX + 1];
    bool exists;
    bool through_proc;  // a link in /proc: it names an open file, whatever its text
    struct stat info;   // the file, when it exists
};

void close_fd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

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

// 0 with *r filled (r->dir_fd to be closed by the caller); 1 on a loop or
// a name that cannot be followed.
int resolve(const char* name, Resolution* r) {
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

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A fresh temporary file in dir_fd, with the permissions any new file of
// the user gets (0666 less the umask).
int create_temp(SafeFile* file) {
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        (void)std::snprintf(file->temp, sizeof file->temp, ".drivetab-%ld-%u.tmp",
                            static_cast<long>(::getpid()), attempt);
        // Readable too: where the file system cannot reserve space itself,
        // the C library's reservation reads before it writes.
        int fd = ::openat(file->dir_fd, file->temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file->fd = fd;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    file->temp[0] = '\0';
    return 1;
}

void remove_temp(SafeFile* file) {
    if (file->temp[0] == '\0') return;
    close_fd(&file->fd);
    (void)::unlinkat(file->dir_fd, file->temp, 0);
    file->temp[0] = '\0';
}

// The replacement given up: the old file is written through its own fd.
void write_in_place(SafeFile* file) {
    remove_temp(file);
    close_fd(&file->dir_fd);
    file->fd = file->target_fd;
    file->target_fd = -1;
    file->direct = true;
}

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

// Prepares the replacement of the regular file open as target_fd (info)
// when the result is the same file to the user; 1 when it would not be,
// and then nothing is left behind.
int prepare_replacement(SafeFile* file, const char* name, const struct stat& info) {
    // A second link would keep the old contents; the file behind standard
    // error would stay the old one for the program.
    if (info.st_nlink != 1) return 1;
    struct stat err {};
    if (::fstat(STDERR_FILENO, &err) == 0 && same_file(err, info)) return 1;
    if (has_own_attributes(file->target_fd)) return 1;
    // Only a name whose links are paths can be replaced: a link in /proc or
    // one to a deleted file names the open file, not its text.
    Resolution r{};
    if (resolve(name, &r) != 0) return 1;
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
    if (create_temp(file) != 0) return 1;  // a folder the user cannot write
    // The owner and group given back, where the user may; then the mode,
    // which a change of owner may have cleared.
    struct stat mine {};
    if (::fstat(file->fd, &mine) != 0) return 1;
    if ((mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) &&
        ::fchown(file->fd, info.st_uid, info.st_gid) != 0)
        return 1;
    if (::fchmod(file->fd, info.st_mode & 07777) != 0 || ::fstat(file->fd, &mine) != 0) return 1;
    if (mine.st_uid != info.st_uid || mine.st_gid != info.st_gid ||
        (mine.st_mode & 07777) != (info.st_mode & 07777))
        return 1;
    return 0;
}

void clear(SafeFile* file) {
    file->fd = -1;
    file->direct = false;
    file->own_output = false;
    file->stream = false;
    file->dir_fd = -1;
    file->target_fd = -1;
    file->old_size = 0;
    file->written = 0;
    file->saved = nullptr;
    file->saved_length = 0;
    file->base[0] = '\0';
    file->temp[0] = '\0';
}

// posix_fallocate, retried when interrupted.
int reserve_space(int fd, off_t length) {
    int result = 0;
    do result = ::posix_fallocate(fd, 0, length);
    while (result == EINTR);
    return result;
}

bool out_of_room(int error) { return error == ENOSPC || error == EDQUOT; }

// Where a write over old bytes takes new room (copy on write), the
// reservation does not cover it: there must be room for all of them.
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

// A file grown by a failed reservation or write gets its old size back.
void restore_size(SafeFile* file) {
    struct stat now {};
    if (::fstat(file->fd, &now) == 0 && now.st_size != file->old_size)
        (void)::ftruncate(file->fd, file->old_size);
}

void forget_old_bytes(SafeFile* file) {
    std::free(file->saved);
    file->saved = nullptr;
    file->saved_length = 0;
}

// A copy of the old bytes the new ones will cover, where the file can be
// read and memory allows, so that a write failing halfway (an I/O error)
// need not leave the file part new, part old.
void keep_old_bytes(SafeFile* file, off_t length) {
    size_t wanted = static_cast<size_t>(length);
    if (wanted == 0) return;
    file->saved = static_cast<char*>(std::malloc(wanted));
    if (file->saved == nullptr) return;
    size_t done = 0;
    while (done < wanted) {
        ssize_t n = ::pread(file->fd, file->saved + done, wanted - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    file->saved_length = done;
    if (done < wanted) forget_old_bytes(file);
}

// Room for size bytes in the file written in place, its bytes as they
// were: reserved by the file system or, where it cannot, by the C library
// writing a zero byte into each block that reads as zero (a hole, or zeros
// already). Nothing is written in place unless all of it is reserved; a
// reservation that fails, even after growing the file, leaves the old size.
int reserve_in_place(SafeFile* file, off_t size) {
    int result = reserve_space(file->fd, size);
    off_t overwritten = size < file->old_size ? size : file->old_size;
    if (result == 0 && !room_to_overwrite(file->fd, overwritten)) result = ENOSPC;
    // Writes the file system holds back (NFS) tell of a full disk here.
    if (result == 0 && ::fdatasync(file->fd) != 0 && errno != EINVAL) result = errno;
    if (result == 0) {
        keep_old_bytes(file, overwritten);
        return 0;
    }
    restore_size(file);
    return 1;
}

// The old bytes written over, put back after a write that failed.
void put_back(SafeFile* file) {
    if (file->saved != nullptr) {
        size_t done = 0;
        while (done < file->saved_length) {
            ssize_t n = ::pwrite(file->fd, file->saved + done, file->saved_length - done,
                                 static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        (void)::fdatasync(file->fd);
    }
    restore_size(file);
}

// fsync; file systems without it say EINVAL and are taken as they are.
int sync_file(int fd) { return ::fsync(fd) != 0 && errno != EINVAL ? 1 : 0; }

void sync_folder(int dir_fd) {
    int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

int safe_file_open(SafeFile* file, const char* name) {
    clear(file);
    struct stat info {};
    if (::stat(name, &info) != 0) {
        if (errno != ENOENT) return 1;
        // A new file, built under a temporary name in its folder. Never one
        // named after the text of a link in /proc.
        Resolution r{};
        if (resolve(name, &r) != 0) return 1;
        file->dir_fd = r.dir_fd;
        if (r.exists || r.through_proc) {
            close_fd(&file->dir_fd);
            return 1;
        }
        std::memcpy(file->base, r.base, sizeof file->base);
        if (create_temp(file) != 0) {
            close_fd(&file->dir_fd);
            return 1;
        }
        return 0;
    }

    // The program's own standard output, by whatever name: the image goes
    // out through it, between the lines of the dialogue.
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && same_file(out, info)) {
        file->fd = STDOUT_FILENO;
        file->direct = true;
        file->own_output = true;
        file->stream = !S_ISREG(out.st_mode);
        return 0;
    }

    if (!S_ISREG(info.st_mode)) {
        // A device or FIFO is written as it is; non-blocking, so that a
        // FIFO without a reader fails now (ENXIO) and a slow one is waited
        // for where Ctrl-C is heard. A folder fails here.
        file->fd = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file->fd < 0) return 1;
        file->direct = true;
        file->stream = true;
        return 0;
    }

    // Opened for writing first, without truncating: the user must be
    // allowed to write the file itself, and this is the file written in
    // place if it cannot be replaced. Readable where the user may read it,
    // for the reservation's sake.
    file->target_fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (file->target_fd < 0 && errno == EACCES)
        file->target_fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file->target_fd < 0 || ::fstat(file->target_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close_fd(&file->target_fd);
        return 1;
    }
    file->old_size = info.st_size;
    if (prepare_replacement(file, name, info) != 0) write_in_place(file);
    return 0;
}

int safe_file_reserve(SafeFile* file, size_t length) {
    if (file->stream || file->own_output) return 0;
    // A file-size limit is known in advance: nothing is written past it.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        length > limit.rlim_cur)
        return 1;
    off_t size = static_cast<off_t>(length);
    if (!file->direct) {
        // Only the temporary file is at stake: where it cannot be reserved
        // for another reason, the writes will tell.
        int result = reserve_space(file->fd, size);
        if (!out_of_room(result)) return result == EFBIG ? 1 : 0;
        // No room for a second copy: the old file is written in place if
        // there is one.
        if (file->target_fd < 0) return 1;
        write_in_place(file);
    }
    return reserve_in_place(file, size);
}

int safe_file_write(SafeFile* file, const void* data, size_t length, const OutputWaits& waits) {
    const char* next = static_cast<const char*>(data);
    while (length > 0) {
        size_t chunk = length;
        if (file->own_output && file->stream) {
            // Standard output stays blocking, as the dialogue has it; after
            // the wait, a piece no longer than PIPE_BUF goes without blocking.
            if (waits.own_output(STDOUT_FILENO, POLLOUT) != 0) return 1;
            if (chunk > PIPE_BUF) chunk = PIPE_BUF;
        }
        ssize_t n = ::write(file->fd, next, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && file->stream) {
            if (waits.file(file->fd, POLLOUT) != 0) return 1;
            continue;
        }
        if (n <= 0) return 1;
        next += n;
        length -= static_cast<size_t>(n);
        file->written += n;
    }
    return 0;
}

int safe_file_commit(SafeFile* file) {
    if (file->own_output) {
        clear(file);
        return 0;
    }
    if (file->stream) {
        int result = ::close(file->fd);
        file->fd = -1;
        return result == 0 ? 0 : 1;
    }
    // The reservation or a longer old file may leave bytes past the end;
    // in place, those old bytes go only once the new ones are on disk, so
    // a failure until then can still put the old file back. Data on disk
    // before a name points at it, so a crash leaves either the old file or
    // the complete new one.
    if ((file->direct && sync_file(file->fd) != 0) || ::ftruncate(file->fd, file->written) != 0 ||
        sync_file(file->fd) != 0) {
        safe_file_abort(file);
        return 1;
    }
    forget_old_bytes(file);
    int result = ::close(file->fd);
    file->fd = -1;
    if (file->direct) return result == 0 ? 0 : 1;
    if (result != 0 || ::renameat(file->dir_fd, file->temp, file->dir_fd, file->base) != 0) {
        safe_file_abort(file);
        return 1;
    }
    file->temp[0] = '\0';
    sync_folder(file->dir_fd);
    close_fd(&file->dir_fd);
    close_fd(&file->target_fd);
    return 0;
}

void safe_file_abort(SafeFile* file) {
    if (file->own_output) {
        clear(file);
        return;
    }
    if (file->direct && !file->stream && file->fd >= 0) put_back(file);
    forget_old_bytes(file);
    remove_temp(file);
    close_fd(&file->fd);
    close_fd(&file->dir_fd);
    close_fd(&file->target_fd);
}
