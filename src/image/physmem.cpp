#include "image/physmem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fd_io.h"

namespace {

// Maps the page-aligned window read-only; 0 when the copy was made.
int copy_mapped(int fd, uint64_t address, uint8_t* buffer, size_t length) {
    long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return 1;
    uint64_t page = static_cast<uint64_t>(page_size);
    // mmap takes only offsets that are multiples of the page size, so the window starts at the
    // page boundary below: with 4096-byte pages, F0010h gives base F0000h and delta 10h.
    uint64_t base = address - address % page;
    size_t delta = static_cast<size_t>(address - base);
    size_t window = delta + length;
    void* map = ::mmap(nullptr, window, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(base));
    if (map == MAP_FAILED) return 1;
    std::memcpy(buffer, static_cast<const uint8_t*>(map) + delta, length);
    ::munmap(map, window);
    return 0;
}

int copy_read(int fd, uint64_t address, uint8_t* buffer, size_t length, int* error) {
    int result = pread_all(fd, buffer, length, static_cast<off_t>(address));
    if (result == 0) return 0;
    *error = result;
    return 1;
}
}  // namespace

int physmem_read(const char* device, uint64_t address, uint8_t* buffer, size_t length, int* error) {
    int fd = ::openat(AT_FDCWD, device, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return 1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = errno;
        ::close(fd);
        return 1;
    }
    int result = 0;
    // A stand-in file too short for the window would fault when mapped.
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) < address + length) {
        *error = EIO;
        result = 1;
    } else if (copy_mapped(fd, address, buffer, length) != 0) {
        result = copy_read(fd, address, buffer, length, error);
    }
    ::close(fd);
    return result;
}
