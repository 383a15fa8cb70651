// What the file code is lent by its caller. Waiting for a slow file (a
// FIFO, a pipe, a terminal): through a function that may watch the
// keyboard meanwhile and end the program on Ctrl-C. Holding the signals
// that would end the program while a save has changed a file on disk and
// not yet committed or undone the change, so that the file is never left
// half written or a temporary file left beside it: through the hold's
// three functions, which only the caller knows how to keep.
#pragma once

// Returns 0 once fd is ready for events (POLLIN, POLLOUT); any other value
// gives up the read or write, which then fails.
using FileWait = int (*)(int fd, short events);

struct SaveHold {
    void (*hold)();          // holds them from now on (called once a save)
    bool (*stop_pending)();  // one has come meanwhile that is to end the program
    void (*release)();       // lets them through: one that came acts now
};

// The waits of a write: on the file, and on the program's own standard
// output when the file is that (nothing else can be written to it while it
// is stalled); and the hold of the save.
struct OutputWaits {
    FileWait file;
    FileWait own_output;
    SaveHold hold;
};
