// Raw mode in the manner of linenoise: keys arrive one by one, unechoed,
// with Ctrl-C, Ctrl-S, Ctrl-Q and CR as plain bytes; output processing stays
// on, so "\n" still starts a new line. The terminal is put back as it was on
// every way out (exit, every signal that ends the process, crashes) and
// while the program is stopped (SIGTSTP, then SIGCONT).
#include "console/raw_mode.h"

#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

#include "console/stdout_writer.h"

namespace {

struct termios g_saved;
int g_fd = -1;
volatile sig_atomic_t g_raw = 0;

struct termios raw_from(const struct termios& saved) {
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void leave_at_exit() { raw_mode_leave_for_good(); }

}  // namespace

int raw_mode_prepare(int fd) {
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) return 1;
    static bool s_exit_hook = false;
    if (!s_exit_hook && std::atexit(leave_at_exit) != 0) return 1;
    s_exit_hook = true;
    g_saved = saved;
    g_fd = fd;
    return 0;
}

int raw_mode_switch() {
    struct termios raw = raw_from(g_saved);
    // Marked raw before the switch, so a signal arriving in between still
    // restores; putting back unchanged settings does no harm.
    g_raw = 1;
    // Keys typed before the switch are kept (TCSADRAIN does not flush input).
    if (tcsetattr(g_fd, TCSADRAIN, &raw) != 0) {
        g_raw = 0;
        return 1;
    }
    return 0;
}

bool raw_mode_on() { return g_raw != 0; }

void raw_mode_leave() {
    if (g_raw == 0) return;
    // Flushing drops unread keys, which the shell would otherwise take as
    // its own input. The flag is cleared only afterwards, so a signal
    // arriving meanwhile restores too.
    (void)tcsetattr(g_fd, TCSAFLUSH, &g_saved);
    g_raw = 0;
}

// The shell's prompt is to start a line of its own, so a line the program
// left unfinished is ended first, while its output settings are still in
// place.
void raw_mode_leave_for_good() {
    if (g_raw != 0) stdout_end_line();
    raw_mode_leave();
}

int raw_mode_suspend_key() {
    cc_t key = g_saved.c_cc[VSUSP];
    return key == _POSIX_VDISABLE ? -1 : key;
}

void raw_mode_resume(bool take_current) {
    if (take_current) {
        struct termios now;
        if (tcgetattr(g_fd, &now) == 0) g_saved = now;
    }
    struct termios raw = raw_from(g_saved);
    g_raw = 1;
    (void)tcsetattr(g_fd, TCSADRAIN, &raw);
}
