#include "image/safe_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "image/fd_io.h"
#include "image/file_room.h"
#include "image/file_wait.h"
#include "image/link_walk.h"
#include "image/replace_policy.h"

namespace {

// True when info is the program's own standard output, by whatever name.
bool is_own_output(const struct stat& info) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && same_file(out, info);
}

// Gives the temporary file fd the owner, group and mode of info; 1 when it
// does not end up with all three.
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

void hold_signals(SafeFile* file) {
    if (file->held) return;
    file->hold.hold();
    file->held = true;
}

void release_signals(SafeFile* file) {
    if (!file->held) return;
    file->held = false;
    file->hold.release();
}

// A fresh temporary file in dir_fd, with the permissions any new file of
// the user gets (0666 less the umask).
int create_temp(SafeFile* file) {
    hold_signals(file);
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
    release_signals(file);
    return 1;
}

void remove_temp(SafeFile* file) {
    if (file->temp[0] == '\0') return;
    close_fd(&file->fd);
    (void)::unlinkat(file->dir_fd, file->temp, 0);
    file->temp[0] = '\0';
}

// The replacement given up: the way becomes in place, the old file to be
// written through its own fd, and the temporary file is gone.
void switch_to_in_place(SafeFile* file) {
    remove_temp(file);
    close_fd(&file->dir_fd);
    file->fd = file->target_fd;
    file->target_fd = -1;
    file->way = SAFE_IN_PLACE;
}

// Tries to replace the regular file open as target_fd (info): where the
// facts allow it, a temporary file in its folder (which the user must be
// allowed to write), given the old owner, group and mode. Where they do
// not, or the temporary file cannot be had, the way becomes in place,
// nothing left behind.
void try_replacement(SafeFile* file, const char* name, const struct stat& info) {
    LinkWalk walk;
    gather_replace_facts(file->target_fd, name, info, &file->facts, &walk);
    file->dir_fd = walk.dir_fd;
    if (choose_way(file->facts) == SAFE_REPLACE) {
        std::memcpy(file->base, walk.base, sizeof file->base);
        file->facts.temp_made = create_temp(file) == 0 && copy_owner_and_mode(file->fd, info) == 0;
    }
    if (choose_way(file->facts) != SAFE_REPLACE) switch_to_in_place(file);
}

void clear(SafeFile* file) {
    file->fd = -1;
    file->way = SAFE_REPLACE;
    file->own_output = false;
    file->regular = true;
    file->dir_fd = -1;
    file->target_fd = -1;
    file->old = OldBytes{0, nullptr, 0};
    file->written = 0;
    file->held = false;
    file->facts = unknown_replace_facts();
    file->base[0] = '\0';
    file->temp[0] = '\0';
}

// Room for size bytes in the file written in place, its bytes as they
// were: reserved by the file system or, where it cannot, by the C library
// writing a zero byte into each block that reads as zero (a hole, or zeros
// already). Nothing is written in place unless all of it is reserved; a
// reservation that fails, even after growing the file, leaves the old size.
int reserve_in_place(SafeFile* file, off_t size) {
    hold_signals(file);
    int result = reserve_space(file->fd, size);
    off_t overwritten = size < file->old.size ? size : file->old.size;
    if (result == 0) {
        file->facts.room_to_overwrite = room_to_overwrite(file->fd, overwritten);
        if (choose_way(file->facts) != SAFE_IN_PLACE) result = ENOSPC;
    }
    // Writes the file system holds back (NFS) tell of a full disk here.
    if (result == 0 && ::fdatasync(file->fd) != 0 && errno != EINVAL) result = errno;
    if (result == 0) {
        keep_old_bytes(&file->old, file->fd);
        return 0;
    }
    (void)restore_size(file->old, file->fd);
    return 1;
}

// fsync; file systems without it say EINVAL and are taken as they are.
int sync_file(int fd) { return ::fsync(fd) != 0 && errno != EINVAL ? 1 : 0; }

void sync_folder(int dir_fd) {
    int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// After the rename, the new file is on the disk under its name, and only
// then is the old one freed, before the save is said done. On FAT, with no
// journal, the folder's fsync writes the temporary name's removal and a new
// name's entry as first made (empty), the renamed file's own fsync the entry
// that names it; so an old file's entry is re-pointed only once the
// temporary name is gone, and a new name is given the file before the
// temporary one goes. The old file's clusters are freed once its last
// descriptor closes, and put on the disk by a second fsync. 1 when a sync
// fails: the new file has the name then, but may not all be on the disk.
int finish_rename(SafeFile* file, int renamed) {
    bool replaced = file->target_fd >= 0;
    int result = replaced ? 0 : sync_file(renamed);
    sync_folder(file->dir_fd);
    if (replaced && sync_file(renamed) != 0) result = 1;
    close_fd(&file->dir_fd);
    close_fd(&file->target_fd);
    if (sync_file(renamed) != 0) result = 1;
    ::close(renamed);
    forget_old_bytes(&file->old);
    release_signals(file);
    return result;
}

// How often a FIFO with no reader is opened again: soon enough that its
// reader, blocked in its own open meanwhile, sees no delay.
constexpr long REOPEN_INTERVAL_NS = 20L * 1000 * 1000;

// A device or FIFO, opened without blocking so that a wait on it is made
// where Ctrl-C is heard. A FIFO without a reader is opened again each time
// a short timer runs out, the timer waited for through wait, as a shell's
// "> fifo" waits in its open: the kernel tells no writer when a reader
// comes. -1 when it cannot be opened, the wait gave up or the name now
// opens a regular file (which only the safe ways may write).
int open_stream(const char* name, FileWait wait) {
    int timer = -1;
    int fd = -1;
    for (;;) {
        fd = ::openat(AT_FDCWD, name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO) break;
        if (timer < 0) {
            timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            struct itimerspec every = {{0, REOPEN_INTERVAL_NS}, {0, REOPEN_INTERVAL_NS}};
            if (timer < 0 || ::timerfd_settime(timer, 0, &every, nullptr) != 0) break;
        }
        if (wait(timer, POLLIN) != 0) break;
        // Drained, so the next wait waits; a timer not yet run out says EAGAIN.
        uint64_t expirations = 0;
        if (::read(timer, &expirations, sizeof expirations) < 0 && errno != EAGAIN) break;
    }
    if (timer >= 0) ::close(timer);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode))) close_fd(&fd);
    return fd;
}

}  // namespace

int safe_file_open(SafeFile* file, const char* name, FileWait wait, const SaveHold& hold) {
    clear(file);
    file->hold = hold;
    struct stat info {};
    if (::fstatat(AT_FDCWD, name, &info, 0) != 0) {
        if (errno != ENOENT) return 1;
        // A new file, built under a temporary name in its folder. Never one
        // named after the text of a link in /proc.
        LinkWalk r{};
        if (walk_links(name, &r) != 0) return 1;
        file->dir_fd = r.dir_fd;
        if (r.exists || r.through_proc) {
            close_fd(&file->dir_fd);
            return 1;
        }
        std::memcpy(file->base, r.base, sizeof file->base);
        file->facts.exists = false;
        file->facts.temp_made = create_temp(file) == 0;
        file->way = choose_way(file->facts);
        if (file->way == SAFE_NO_WAY) {
            close_fd(&file->dir_fd);
            return 1;
        }
        return 0;
    }

    file->own_output = is_own_output(info);
    file->regular = S_ISREG(info.st_mode);
    file->facts.apart_from_stdout = !file->own_output;
    file->facts.regular = file->regular;
    file->way = choose_way(file->facts);
    if (file->own_output) {
        file->fd = STDOUT_FILENO;
        return 0;
    }
    if (file->way == SAFE_STREAM) {
        // A device or FIFO is written as it is. A folder fails here.
        file->fd = open_stream(name, wait);
        return file->fd < 0 ? 1 : 0;
    }

    // Opened for writing first, without truncating: the user must be
    // allowed to write the file itself, and this is the file written in
    // place if it cannot be replaced. Readable where the user may read it,
    // for the reservation's sake.
    file->target_fd = ::openat(AT_FDCWD, name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (file->target_fd < 0 && errno == EACCES)
        file->target_fd = ::openat(AT_FDCWD, name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file->target_fd < 0 || ::fstat(file->target_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close_fd(&file->target_fd);
        return 1;
    }
    file->old.size = info.st_size;
    try_replacement(file, name, info);
    return 0;
}

int safe_file_reserve(SafeFile* file, size_t length) {
    if (file->way == SAFE_STREAM) return 0;
    // A file-size limit is known in advance: nothing is written past it.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        length > limit.rlim_cur)
        return 1;
    off_t size = static_cast<off_t>(length);
    if (file->way == SAFE_REPLACE) {
        // Only the temporary file is at stake: where it cannot be reserved
        // for another reason, the writes will tell.
        int result = reserve_space(file->fd, size);
        if (!out_of_room(result)) return result == EFBIG ? 1 : 0;
        // No room for a second copy: the old file is written in place if
        // there is one.
        file->facts.room_for_copy = false;
        if (choose_way(file->facts) != SAFE_IN_PLACE) return 1;
        switch_to_in_place(file);
    }
    return reserve_in_place(file, size);
}

int safe_file_write(SafeFile* file, const void* data, size_t length, const OutputWaits& waits) {
    const char* next = static_cast<const char*>(data);
    while (length > 0) {
        // Told to end: the rest is not written, so the save can be undone.
        if (file->held && file->hold.stop_pending()) return 1;
        size_t chunk = length;
        if (file->own_output && !file->regular) {
            // Standard output stays blocking, as the dialogue has it; after
            // the wait, a piece no longer than PIPE_BUF goes without blocking.
            if (waits.own_output(STDOUT_FILENO, POLLOUT) != 0) return 1;
            if (chunk > PIPE_BUF) chunk = PIPE_BUF;
        }
        ssize_t n = write_some(file->fd, next, chunk);
        if (n < 0 && errno == EAGAIN && !file->regular) {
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
    if (file->way == SAFE_STREAM) {
        int result = ::close(file->fd);
        file->fd = -1;
        return result == 0 ? 0 : 1;
    }
    // The reservation or a longer old file may leave bytes past the end;
    // in place, those old bytes go only once the new ones are on disk, so
    // a failure until then can still put the old file back. Data on disk
    // before a name points at it, so a crash leaves either the old file or
    // the complete new one.
    if ((file->way == SAFE_IN_PLACE && sync_file(file->fd) != 0) ||
        ::ftruncate(file->fd, file->written) != 0 || sync_file(file->fd) != 0) {
        safe_file_abort(file);
        return 1;
    }
    if (file->way == SAFE_IN_PLACE) {
        if (close_in_place(&file->fd) != 0) {
            safe_file_abort(file);
            return 1;
        }
        forget_old_bytes(&file->old);
        release_signals(file);
        return 0;
    }
    // Kept open past the rename, to sync the file under its new name.
    int renamed = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    int result = -1;
    if (renamed >= 0) {
        result = ::close(file->fd);
        file->fd = -1;
    }
    if (result != 0 || ::renameat(file->dir_fd, file->temp, file->dir_fd, file->base) != 0) {
        if (renamed >= 0) ::close(renamed);
        safe_file_abort(file);
        return 1;
    }
    file->temp[0] = '\0';
    return finish_rename(file, renamed);
}

void safe_file_abort(SafeFile* file) {
    if (file->own_output) {
        clear(file);
        return;
    }
    if (file->way == SAFE_IN_PLACE && file->fd >= 0) put_back(file->old, file->fd);
    forget_old_bytes(&file->old);
    remove_temp(file);
    close_fd(&file->fd);
    close_fd(&file->dir_fd);
    close_fd(&file->target_fd);
    release_signals(file);
}
