// How a save reaches its file: a new file built under a temporary name and
// renamed over the old one, the old file written in place, or the bytes
// written as they go. The facts that choice rests on (gathered as the save
// comes to each) and the one function that makes it from them.
#pragma once

#include <sys/stat.h>

#include "image/link_walk.h"

enum SafeWay {
    SAFE_REPLACE,   // a new file under a temporary name, renamed over the old one
    SAFE_IN_PLACE,  // the old regular file written over, its old bytes kept for a failure
    SAFE_STREAM,    // written as it is: a device, a FIFO, or the program's own output
    SAFE_NO_WAY,    // none: the save fails, nothing changed
};

inline bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What the way rests on. Each is true until found false; later ones are
// looked at only while the earlier leave a replacement possible.
struct ReplaceFacts {
    bool exists;             // the name opens a file now; false: a new one is made
    bool regular;            // a regular file, not a device or FIFO
    bool apart_from_stdout;  // not the program's own output, which the image goes out through
    bool one_link;           // no second name would keep the old contents
    bool apart_from_stderr;  // not the file behind standard error, which would stay the old one
    bool no_own_attributes;  // no ACL, user or trusted attributes that a new file would lack
    bool name_is_a_path;     // links that are paths (not /proc's), leading to this file
    bool may_rename;         // the folder lets the user rename over it (sticky: owners only)
    bool temp_made;          // a temporary file made there, with the old owner, group and mode
    bool room_for_copy;      // room reserved for the temporary file's bytes
    bool room_to_overwrite;  // room for bytes written over where the file system copies on write
};

// Every fact true: nothing known yet against replacing.
ReplaceFacts unknown_replace_facts();

// Reads the facts about the existing file open as fd (info) named name
// that a replacement must not change, in the order above and only as far
// as needed. Opens only walk->dir_fd (where the name leads, or -1), which
// the caller closes.
void gather_replace_facts(int fd, const char* name, const struct stat& info, ReplaceFacts* facts,
                          LinkWalk* walk);

// The way the facts known so far allow: a stream for all but a regular
// file; a replacement where it gives back the same file with room for it;
// otherwise the old file in place, where there is one with room; else no
// way. Changes nothing.
SafeWay choose_way(const ReplaceFacts& facts);
