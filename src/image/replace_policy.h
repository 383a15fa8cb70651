// Whether a file is replaced by a new one built under a temporary name or
// written in place: what kind of file the name opens, and whether a
// replacement gives back the same file (one link, the same owner, group,
// mode and attributes, a folder that allows the rename, room to spare on
// file systems that copy on write).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "image/safe_file.h"

inline bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How an existing file (info, from stat) is written: SAFE_OWN_OUTPUT or
// SAFE_OWN_STREAM when it is the program's standard output, SAFE_STREAM for
// a device or FIFO, and SAFE_REPLACE for a regular file, which
// replacement_allowed may still turn into SAFE_IN_PLACE.
SafeKind kind_of_existing(const struct stat& info);

// 0 when the regular file open as file->target_fd (info) named name may be
// replaced as far as can be told before a temporary file exists: one link,
// not behind standard error, no attributes of its own, a name whose links
// are paths, a folder that lets the user rename over it. Leaves the folder
// in file->dir_fd (even on failure, where the walk got that far) and the
// file's name in it in file->base.
int replacement_allowed(SafeFile* file, const char* name, const struct stat& info);

// Gives the temporary file fd the owner, group and mode of info; 1 when it
// does not end up with all three.
int copy_owner_and_mode(int fd, const struct stat& info);

// True when a reservation failed for want of room.
bool out_of_room(int error);

// Where a write over old bytes takes new room (copy on write), the
// reservation does not cover it: true when fd's file system has room for
// bytes more, or does not copy on write.
bool room_to_overwrite(int fd, off_t bytes);
