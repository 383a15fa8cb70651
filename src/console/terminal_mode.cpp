// Raw mode in the manner of linenoise: keys arrive one by one, unechoed,
// with Ctrl-C, Ctrl-S, Ctrl-Q and CR as plain bytes; output processing stays
// on, so "\n" still starts a new line.
#include "console/terminal_mode.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <termios.h>

namespace {

struct termios g_saved;
int g_fd = -1;
volatile sig_atomic_t g_raw = 0;

// Signals from outside and crashes: each one would otherwise leave the
// shell without echo or line editing.
const int k_fatal_signals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGSEGV,
                               SIGBUS,  SIGFPE, SIGILL, SIGABRT};
constexpr int FATAL_SIGNAL_COUNT = sizeof k_fatal_signals / sizeof k_fatal_signals[0];
struct sigaction g_previous[FATAL_SIGNAL_COUNT];

void on_fatal_signal(int signal_number, siginfo_t* info, void* context) {
    int saved_errno = errno;
    terminal_raw_mode_leave();
    int i = 0;
    while (i < FATAL_SIGNAL_COUNT && k_fatal_signals[i] != signal_number) ++i;
    if (i < FATAL_SIGNAL_COUNT) {
        const struct sigaction& previous = g_previous[i];
        // A handler that was there before (a sanitizer's report) goes on.
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(signal_number, info, context);
            errno = saved_errno;
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal_number);
            errno = saved_errno;
            return;
        }
    }
    // Raised again with the default action, the signal ends the process
    // and the parent sees it as the cause.
    (void)signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
    (void)raise(signal_number);
    errno = saved_errno;
}

// A signal the parent made us ignore stays ignored.
void install_signal_handlers() {
    for (int i = 0; i < FATAL_SIGNAL_COUNT; ++i) {
        struct sigaction previous;
        if (sigaction(k_fatal_signals[i], nullptr, &previous) != 0) continue;
        bool with_info = (previous.sa_flags & SA_SIGINFO) != 0;
        if (!with_info && previous.sa_handler == SIG_IGN) continue;
        if (with_info && previous.sa_sigaction == on_fatal_signal) continue;  // already ours
        g_previous[i] = previous;
        struct sigaction action {};
        action.sa_sigaction = on_fatal_signal;
        sigemptyset(&action.sa_mask);
        // On the alternate stack when there is one, so a stack overflow
        // still restores.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        (void)sigaction(k_fatal_signals[i], &action, nullptr);
    }
}

void leave_at_exit() { terminal_raw_mode_leave(); }

}  // namespace

int terminal_raw_mode_enter(int fd) {
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) return 1;
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    static bool s_exit_hook = false;
    if (!s_exit_hook && std::atexit(leave_at_exit) != 0) return 1;
    s_exit_hook = true;
    g_saved = saved;
    g_fd = fd;
    install_signal_handlers();
    // Marked raw before the switch, so a signal arriving in between still
    // restores; putting back unchanged settings does no harm.
    g_raw = 1;
    // Keys typed before the switch are kept (TCSADRAIN does not flush input).
    if (tcsetattr(fd, TCSADRAIN, &raw) != 0) {
        g_raw = 0;
        return 1;
    }
    return 0;
}

void terminal_raw_mode_leave() {
    if (g_raw == 0) return;
    // Flushing drops unread keys and any late reply to a cursor query, which
    // the shell would otherwise show as garbage. The flag is cleared only
    // afterwards, so a signal arriving meanwhile restores too.
    (void)tcsetattr(g_fd, TCSAFLUSH, &g_saved);
    g_raw = 0;
}
