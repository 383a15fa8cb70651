// Following a name's symbolic links by hand, one by one, to the folder and
// the name in it where the file lies, so that a file is replaced there and
// the links stay.
#pragma once

#include <climits>
#include <sys/stat.h>

struct LinkWalk {
    int dir_fd;               // the folder (O_PATH), to be closed by the caller; -1 on failure
    char base[NAME_MAX + 1];  // the last name, in dir_fd
    bool exists;
    bool through_proc;  // a link in /proc: it names an open file, whatever its text
    struct stat info;   // the file, when it exists
};

// 0 with *walk filled; 1 (nothing left open) on a loop, a name too long, a
// folder that cannot be opened, or a last part that is missing or names a
// folder ("", ".", "..").
int walk_links(const char* name, LinkWalk* walk);
