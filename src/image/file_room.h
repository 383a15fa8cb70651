// Room on disk for a save: reserved before anything is written, whether a
// failure was for want of it, and the room a write over old bytes takes
// where the file system copies on write.
#pragma once

#include <sys/types.h>

// posix_fallocate of [0, length), made again while interrupted: 0 or its
// error number.
int reserve_space(int fd, off_t length);

// True when a reservation failed for want of room.
bool out_of_room(int error);

// Where a write over old bytes takes new room (copy on write), the
// reservation does not cover it: true when fd's file system has room for
// bytes more, or does not copy on write.
bool room_to_overwrite(int fd, off_t bytes);
