// Writing a file so that a failure never leaves a damaged one behind: a
// regular file is built under a temporary name beside it and renamed over
// it when complete; devices and FIFOs are written directly.
#pragma once

#include <climits>
#include <cstddef>

struct SafeFile {
    int fd;
    bool direct;             // written in place, no temporary file
    char target[PATH_MAX];   // the file finally written (symbolic links followed)
    char temp[PATH_MAX];     // the temporary file, when not direct
};

// 0 when the file can be written; 1 when it cannot be created or the user
// may not write to it (nothing has changed on disk then).
int safe_file_open(SafeFile* file, const char* name);

// Writes all bytes. 0 on success, 1 on a write error.
int safe_file_write(SafeFile* file, const void* data, size_t length);

// Makes the new contents the file's own. 0 on success; 1 when that fails,
// and then the temporary file is gone and any earlier file is untouched.
int safe_file_commit(SafeFile* file);

// Gives up: closes and removes the temporary file, keeping any earlier one.
void safe_file_abort(SafeFile* file);
