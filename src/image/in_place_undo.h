// Undoing a save written in place: the old file's bytes kept before any is
// written over, put back with its old size after a failure, and the last
// close, after which a failure can still be undone.
#pragma once

#include <cstddef>
#include <sys/types.h>

struct OldBytes {
    off_t size;           // the file's size before the save
    char* saved;          // its bytes, or nullptr
    size_t saved_length;  // all size of them when saved
};

// A copy of the old file open as fd, where it can be read and memory
// allows, so that a write failing halfway (an I/O error), or a failure
// after the file is cut to its new length, need not leave it part new,
// part old.
void keep_old_bytes(OldBytes* old, int fd);

// Frees the copy.
void forget_old_bytes(OldBytes* old);

// A file grown by a failed reservation or write gets its old size back;
// 1 when it cannot (nothing more can be done then: the README says what
// is left).
int restore_size(const OldBytes& old, int fd);

// The old bytes written over, put back after a write that failed, and the
// old size.
void put_back(const OldBytes& old, int fd);

// The last step in place: 0 once *fd is closed (and -1). A close can still
// fail (NFS and FUSE report write-back errors there), and then the new
// bytes may not be what the file holds: 1, *fd then a second descriptor of
// the file (or the first, when none could be had), through which the
// caller's undoing puts the old ones back, so that a Write Error always
// means the old file.
int close_in_place(int* fd);
