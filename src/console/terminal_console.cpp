// The terminal backend's operations: keys decoded from the terminal, text
// through the standard output writer, which follows the cursor's column from
// what it writes and the screen's width, read again after each resize.
#include "console/terminal_console.h"

#include <csignal>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/stdout_writer.h"
#include "console/terminal_input.h"
#include "console/terminal_mode.h"

namespace {

volatile sig_atomic_t g_resized = 0;

void on_resize(int /*signal_number*/) { g_resized = 1; }

// The screen's width, or 0 when standard output is no terminal (output
// redirected to a file): then nothing wraps as far as we know.
int screen_width() {
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void follow_resize() {
    if (g_resized == 0) return;
    g_resized = 0;
    stdout_writer_set_width(screen_width());
}

void terminal_write(const char* text, size_t length) {
    follow_resize();
    stdout_write(text, length);
}

void terminal_erase_back(int columns) {
    follow_resize();
    stdout_erase_back(columns);
}

void terminal_exit(int status) {
    terminal_raw_mode_leave();
    std::exit(status);
}

// Output redirected to a file: the matches of a name are still laid out
// for a common screen.
int terminal_width() {
    int width = screen_width();
    return width > 0 ? width : 80;
}

const ConsoleOps k_terminal_ops = {terminal_read_key, terminal_write, terminal_erase_back,
                                   terminal_exit, terminal_wait_ready, terminal_width};

}  // namespace

const ConsoleOps* terminal_console() {
    if (terminal_raw_mode_enter(STDIN_FILENO) != 0) return nullptr;
    stdout_writer_init();
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGWINCH, &action, nullptr);
    stdout_writer_set_width(screen_width());
    return &k_terminal_ops;
}
