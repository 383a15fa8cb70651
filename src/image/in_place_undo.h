// Undoing a save written in place: the old file's bytes kept before any is
// written over, put back with its old size after a failure, and the last
// close, after which a failure can still be undone.
#pragma once

#include "image/safe_file.h"

// A copy of the old file, where it can be read and memory allows, so that
// a write failing halfway (an I/O error), or a failure after the file is
// cut to its new length, need not leave it part new, part old.
void keep_old_bytes(SafeFile* file);

// Frees the copy.
void forget_old_bytes(SafeFile* file);

// A file grown by a failed reservation or write gets its old size back;
// 1 when it cannot (nothing more can be done then: the README says what
// is left).
int restore_size(SafeFile* file);

// The old bytes written over, put back after a write that failed, and the
// old size.
void put_back(SafeFile* file);

// The last step in place: 0 once closed. A close can still fail (NFS and
// FUSE report write-back errors there), and then the new bytes may not be
// what the file holds: 1, file->fd then a second descriptor of the file
// (or -1), through which the caller's undoing puts the old ones back, so
// that a Write Error always means the old file.
int close_in_place(SafeFile* file);
