// The waits the dialogue lends the file code: a slow file is waited for
// with the keyboard watched, so that Ctrl-C ends the program as at a prompt.
#pragma once

#include "image/file_wait.h"

// Loading waits on the file; saving also on the program's own standard
// output when that is the file, where Ctrl-C ends the program without its
// "^C", which would wait behind the stalled bytes.
extern const OutputWaits CONSOLE_OUTPUT_WAITS;
