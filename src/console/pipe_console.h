// Console backend for redirected input: each byte read is one key code as
// it stands (LF counts as Enter), as DOS delivers a redirected file.
#pragma once

#include "console/console.h"

const ConsoleOps* pipe_console();

// The wait of a backend with no keyboard to watch: fd alone, until it is
// ready for events; always 0.
int wait_fd_alone(int fd, short events);
