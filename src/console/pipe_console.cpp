#include "console/pipe_console.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "console/stdout_writer.h"

namespace {

int pipe_read_key() {
    unsigned char byte = 0;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte == '\n' ? '\r' : byte;
        if (n < 0 && errno == EINTR) continue;
        return -1;  // end of input or a read error
    }
}

void pipe_exit(int status) { std::exit(status); }

// Keys from no terminal.
int pipe_terminal_width() { return 0; }

// No width is known through a pipe, so erasing is BS, blank, BS. Keys
// through a pipe are no keyboard to watch during a wait; Ctrl-C on a
// terminal still reaches the program as SIGINT then.
const ConsoleOps PIPE_OPS = {pipe_read_key, stdout_write,        stdout_erase_back, pipe_exit,
                             wait_fd_alone, pipe_terminal_width, stdout_write_name};

}  // namespace

int wait_fd_alone(int fd, short events) {
    struct pollfd p = {fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
}

const ConsoleOps* pipe_console() {
    stdout_writer_init();
    return &PIPE_OPS;
}
