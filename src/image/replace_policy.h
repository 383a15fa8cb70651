// Whether a regular file is replaced by a new one built under a temporary
// name or written in place: the facts a replacement must not change (one
// link, the same owner, group, mode and attributes, a folder that allows
// the rename, room to spare on file systems that copy on write), read
// before anything is created, and the answer they give.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "image/link_walk.h"

inline bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when info is the program's own standard output, by whatever name:
// the image goes out through it, between the lines of the dialogue.
bool is_own_output(const struct stat& info);

// What a replacement of the file open as fd (info) named name rests on.
// Read in this order and only as far as needed: once one rules replacing
// out, the later ones stay false.
struct ReplaceFacts {
    bool one_link;           // no second name would keep the old contents
    bool apart_from_stderr;  // not the file behind standard error, which would stay the old one
    bool no_own_attributes;  // no ACL, user or trusted attributes that a new file would lack
    bool name_is_a_path;     // links that are paths (not /proc's), leading to this file
    bool may_rename;         // the folder lets the user rename over it (sticky: owners only)
    LinkWalk walk;           // where the name leads; walk.dir_fd open, or -1
};

// Fills facts; opens only facts->walk.dir_fd, which the caller closes.
void gather_replace_facts(int fd, const char* name, const struct stat& info, ReplaceFacts* facts);

// Whether a replacement gives back the same file, as far as can be told
// before a temporary file exists. Changes nothing.
bool replacement_keeps_file(const ReplaceFacts& facts);

// Gives the temporary file fd the owner, group and mode of info; 1 when it
// does not end up with all three.
int copy_owner_and_mode(int fd, const struct stat& info);

// True when a reservation failed for want of room.
bool out_of_room(int error);

// Where a write over old bytes takes new room (copy on write), the
// reservation does not cover it: true when fd's file system has room for
// bytes more, or does not copy on write.
bool room_to_overwrite(int fd, off_t bytes);
