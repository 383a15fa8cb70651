// The waits the dialogue lends the file code: a slow file is waited for
// with the keyboard watched, so that Ctrl-C ends the program as at a prompt.
#pragma once

#include "image/file_wait.h"

// Waits until the file open as fd is ready for events (POLLIN, POLLOUT);
// Ctrl-C typed meanwhile ends the program as at a prompt ("^C", 255), the
// end of input with 255 alone. A resize or a continue meanwhile writes the
// name's prompt and the name again on a new line, there and then. Returns
// 0: it comes back only when fd is ready (the form of a FileWait, which the
// file code takes).
int wait_for_file(int fd, short events);

// Loading waits on the file; saving also on the program's own standard
// output when that is the file, where Ctrl-C ends the program without its
// "^C", which would wait behind the stalled bytes (and a resize or continue
// writes nothing). The signals that would end the program are held
// through the console meanwhile.
extern const OutputWaits CONSOLE_OUTPUT_WAITS;
