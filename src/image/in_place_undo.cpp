/*
 * keep_old_bytes runs while the old content is still whole; after a failure put_back writes that
 * copy back and then restores the size, both through a descriptor that is still open.
 */
#include "image/in_place_undo.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fd_io.h"

void keep_old_bytes(OldBytes* old, int fd) {
    size_t wanted = static_cast<size_t>(old->size);
    if (wanted == 0) return;
    old->saved = static_cast<char*>(std::malloc(wanted));
    if (old->saved == nullptr) return;
    old->saved_length = wanted;
    // A partial copy is dropped, so a non-null saved stands for the whole old file.
    if (pread_all(fd, old->saved, wanted, 0) != 0) forget_old_bytes(old);
}

void forget_old_bytes(OldBytes* old) {
    std::free(old->saved);
    old->saved = nullptr;
    old->saved_length = 0;
}

int restore_size(const OldBytes& old, int fd) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return 1;
    if (now.st_size == old.size) return 0;
    return ::ftruncate(fd, old.size) == 0 ? 0 : 1;
}

void put_back(const OldBytes& old, int fd) {
    if (old.saved != nullptr) {
        (void)pwrite_all(fd, old.saved, old.saved_length, 0);
        (void)::fdatasync(fd);
    }
    (void)restore_size(old, fd);
}

int close_in_place(int* fd) {
    // Taken before the close: on Linux the descriptor is gone after close even when it reports an
    // error.
    int spare = ::fcntl(*fd, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return 1;
    int result = ::close(*fd);
    *fd = spare;
    if (result != 0) return 1;
    close_fd(fd);
    return 0;
}
