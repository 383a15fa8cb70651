#include "image/in_place_undo.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fd_io.h"

void keep_old_bytes(SafeFile* file) {
    size_t wanted = static_cast<size_t>(file->old_size);
    if (wanted == 0) return;
    file->saved = static_cast<char*>(std::malloc(wanted));
    if (file->saved == nullptr) return;
    file->saved_length = wanted;
    if (pread_all(file->fd, file->saved, wanted, 0) != 0) forget_old_bytes(file);
}

void forget_old_bytes(SafeFile* file) {
    std::free(file->saved);
    file->saved = nullptr;
    file->saved_length = 0;
}

int restore_size(SafeFile* file) {
    struct stat now {};
    if (::fstat(file->fd, &now) != 0) return 1;
    if (now.st_size == file->old_size) return 0;
    return ::ftruncate(file->fd, file->old_size) == 0 ? 0 : 1;
}

void put_back(SafeFile* file) {
    if (file->saved != nullptr) {
        (void)pwrite_all(file->fd, file->saved, file->saved_length, 0);
        (void)::fdatasync(file->fd);
    }
    (void)restore_size(file);
}

int close_in_place(SafeFile* file) {
    int spare = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return 1;
    int result = ::close(file->fd);
    file->fd = spare;
    if (result != 0) return 1;
    close_fd(&file->fd);
    return 0;
}
