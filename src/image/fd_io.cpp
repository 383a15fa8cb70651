#include "image/fd_io.h"

#include <cerrno>
#include <unistd.h>

void close_fd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

ssize_t read_some(int fd, void* buffer, size_t length) {
    ssize_t n = 0;
    do n = ::read(fd, buffer, length);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t write_some(int fd, const void* buffer, size_t length) {
    ssize_t n = 0;
    do n = ::write(fd, buffer, length);
    while (n < 0 && errno == EINTR);
    return n;
}

namespace {

using Transfer = ssize_t (*)(int fd, char* bytes, size_t length, off_t offset);

// Every byte of bytes[0, length) moved at offset by transfer, one pread or
// pwrite after another.
int all_at(int fd, char* bytes, size_t length, off_t offset, Transfer transfer) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = transfer(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int pread_all(int fd, void* buffer, size_t length, off_t offset) {
    return all_at(fd, static_cast<char*>(buffer), length, offset,
                  [](int f, char* bytes, size_t n, off_t at) { return ::pread(f, bytes, n, at); });
}

int pwrite_all(int fd, const void* buffer, size_t length, off_t offset) {
    // Only read from: pwrite takes it back as const.
    char* bytes = const_cast<char*>(static_cast<const char*>(buffer));
    return all_at(fd, bytes, length, offset,
                  [](int f, char* data, size_t n, off_t at) { return ::pwrite(f, data, n, at); });
}
