// The terminal backend's operations: keys decoded from the terminal, text
// through the standard output writer, and the cursor asked of and placed by
// the terminal itself.
#include "console/terminal_console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console/output_signals.h"
#include "console/stdout_writer.h"
#include "console/terminal_input.h"
#include "console/terminal_mode.h"

namespace {

// Long enough for a terminal across a slow link to answer.
constexpr int REPORT_WAIT_MS = 500;

bool g_screen = false;     // standard output is a terminal too, so it can be asked
bool g_row_known = false;  // the last position came from the terminal itself

// Control sequences go straight out: they occupy no column on the screen,
// so the writer's column count must not see them.
void send(const char* sequence) {
    size_t length = std::strlen(sequence);
    while (length > 0) {
        ssize_t n = ::write(STDOUT_FILENO, sequence, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            output_failed(errno);
            return;
        }
        sequence += n;
        length -= static_cast<size_t>(n);
    }
}

void terminal_cursor_position(int* column, int* row) {
    if (g_screen) {
        send("\x1B[6n");
        if (terminal_await_cursor_report(REPORT_WAIT_MS, row, column) == 0) {
            g_row_known = true;
            return;
        }
    }
    // No answer: the writer's own count, on a row of its own.
    g_row_known = false;
    *column = stdout_column();
    *row = 1;
}

void terminal_move_cursor(int column, int row) {
    if (column < 1 || row < 1) return;
    if (!g_row_known) {
        // The row is a guess, so stay on the current line and step back
        // with backspaces, which the writer counts.
        for (int current = stdout_column(); current > column; --current) stdout_write("\b", 1);
        return;
    }
    char sequence[32];
    (void)std::snprintf(sequence, sizeof sequence, "\x1B[%d;%dH", row, column);
    send(sequence);
}

void terminal_exit(int status) {
    terminal_raw_mode_leave();
    std::exit(status);
}

const ConsoleOps k_terminal_ops = {terminal_read_key,    stdout_write,  terminal_cursor_position,
                                   terminal_move_cursor, terminal_exit, terminal_wait_ready};

}  // namespace

const ConsoleOps* terminal_console() {
    if (terminal_raw_mode_enter(STDIN_FILENO) != 0) return nullptr;
    stdout_writer_init();
    g_screen = ::isatty(STDOUT_FILENO) == 1;
    return &k_terminal_ops;
}
