// File descriptors as the image library uses them: a read or write that a
// signal interrupts is made again, and a descriptor closed once.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Closes *fd unless it is -1, and makes it -1.
void close_fd(int* fd);

// One read or write, made again while interrupted: the count, or -1 with
// errno.
ssize_t read_some(int fd, void* buffer, size_t length);
ssize_t write_some(int fd, const void* buffer, size_t length);

// All length bytes at offset: 0, or the errno that stopped it short (EIO
// at the end of the file or where nothing more is written).
int pread_all(int fd, void* buffer, size_t length, off_t offset);
int pwrite_all(int fd, const void* buffer, size_t length, off_t offset);
