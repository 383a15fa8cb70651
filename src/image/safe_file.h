// Writing the file a name opens without losing the old one to a failure.
// A regular file is built under a temporary name in its folder and renamed
// over the old one, where that gives back the same file (one link, the same
// owner, group and mode, a folder that allows it, room for the copy);
// otherwise it is written in place, its space reserved first. Devices,
// FIFOs and the program's own standard output are written as they are.
// Which way is choose_way's answer (replace_policy.h); links are followed
// by link_walk.
#pragma once

#include <climits>
#include <cstddef>
#include <sys/types.h>

#include "image/file_wait.h"
#include "image/in_place_undo.h"
#include "image/replace_policy.h"

struct SafeFile {
    int fd;  // where the bytes go
    SafeWay way;
    ReplaceFacts facts;  // what the way was chosen from, as far as known
    bool own_output;     // the program's standard output: neither opened, truncated nor closed
    bool regular;        // a regular file, whose writes never wait
    int dir_fd;          // the folder of the file replaced or created, or -1
    int target_fd;       // the existing file, open for writing, or -1
    OldBytes old;        // the existing file as it was before the save
    off_t written;
    SaveHold hold;            // lent by the caller
    bool held;                // from the first change on disk to the commit or the undoing
    char base[NAME_MAX + 1];  // the file's name in dir_fd
    char temp[64];            // the temporary file's name in dir_fd; "" when none
};

// 0 when the file can be written; 1 when it cannot be opened, created or
// written by the user, or the wait gave up (nothing has changed on disk
// then). A FIFO without a reader is waited for through wait until one
// comes. The signals that would end the program are held through hold
// from the first change on disk on.
int safe_file_open(SafeFile* file, const char* name, FileWait wait, const SaveHold& hold);

// Reserves room for length bytes before any is written, so a full disk or
// a size limit fails here with the old contents untouched; a replacement
// without room for its copy turns into an in-place write, and nothing is
// written in place unless all of it could be reserved. 0 on success; 1 on
// failure (abort then).
int safe_file_reserve(SafeFile* file, size_t length);

// Writes all bytes, waiting for a slow reader through waits. 0 on success,
// 1 on a write error or a wait given up, or when a signal that would end
// the program has come while a regular file is being written (abort then:
// the save is undone before the signal acts).
int safe_file_write(SafeFile* file, const void* data, size_t length, const OutputWaits& waits);

// Makes the new contents the file's own, on the disk. 0 on success; 1 when
// that fails, and then the temporary file is gone and any earlier file is
// as it was (written in place: its old bytes and size put back), except
// after a replacement's rename, when a sync fails: the name is then the new
// file's, which may not all be on the disk. A signal that would end the
// program and came during the save acts once this returns.
int safe_file_commit(SafeFile* file);

// Gives up: closes and removes the temporary file, keeping any earlier one;
// a file written in place gets back its old bytes and size where it can.
// Then a held signal acts, as after a commit.
void safe_file_abort(SafeFile* file);
