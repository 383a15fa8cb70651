#include "console/pipe_console.h"

#include <cerrno>
#include <cstdlib>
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

// No width is known through a pipe, so erasing is BS, blank, BS. Keys
// through a pipe are no keyboard to watch during a wait; Ctrl-C on a
// terminal still reaches the program as SIGINT then.
const ConsoleOps PIPE_OPS = {pipe_read_key, stdout_write, stdout_erase_back, pipe_exit,
                             nullptr,       nullptr,      stdout_write_name};

}  // namespace

const ConsoleOps* pipe_console() {
    stdout_writer_init();
    return &PIPE_OPS;
}
