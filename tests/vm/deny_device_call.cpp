// Preloaded into the program on the virtual PC: one of the two ways of
// reading a device fails, so that the other is seen to work on its own.
// DENY_DEVICE_CALL=mmap: mapping a character device fails (ENODEV);
// DENY_DEVICE_CALL=pread: reading one with pread fails (EIO). Every other
// call goes through.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool denied(const char* call, int fd) {
    const char* which = std::getenv("DENY_DEVICE_CALL");
    if (which == nullptr || std::strcmp(which, call) != 0) return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

template <typename Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

using MapCall = void* (*)(void*, size_t, int, int, int, off_t);
using ReadCall = ssize_t (*)(int, void*, size_t, off_t);

}  // namespace

extern "C" {

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if (fd >= 0 && denied("mmap", fd)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    static MapCall real = next<MapCall>("mmap");
    return real(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return mmap(address, length, protection, flags, fd, offset);
}

ssize_t pread(int fd, void* buffer, size_t length, off_t offset) {
    if (denied("pread", fd)) {
        errno = EIO;
        return -1;
    }
    static ReadCall real = next<ReadCall>("pread");
    return real(fd, buffer, length, offset);
}

ssize_t pread64(int fd, void* buffer, size_t length, off_t offset) {
    return pread(fd, buffer, length, offset);
}
}
