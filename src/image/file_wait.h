// Waiting for a slow file (a FIFO, a pipe, a terminal): the file code waits
// through a function its caller passes, which may watch the keyboard
// meanwhile and end the program on Ctrl-C.
#pragma once

// Returns 0 once fd is ready for events (POLLIN, POLLOUT); any other value
// gives up the read or write, which then fails.
using FileWait = int (*)(int fd, short events);

// The waits of a write: on the file, and on the program's own standard
// output when the file is that (nothing else can be written to it while it
// is stalled).
struct OutputWaits {
    FileWait file;
    FileWait own_output;
};
