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

// Every signal whose default action ends the process, each of which would
// otherwise leave the shell without echo or line editing. SIGPIPE and
// SIGXFSZ are not among them: the program ignores those, and a write that
// fails says so itself. The real-time signals are added when installing.
const int k_fatal_signals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGSEGV, SIGBUS,
                               SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS,  SIGALRM,
                               SIGUSR1, SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,
                               SIGPWR,  SIGSTKFLT};
struct sigaction g_previous[NSIG];

struct termios raw_from(const struct termios& saved) {
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void unblock(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_fatal_signal(int signal_number, siginfo_t* info, void* context) {
    int saved_errno = errno;
    terminal_raw_mode_leave();
    if (signal_number > 0 && signal_number < NSIG) {
        const struct sigaction& previous = g_previous[signal_number];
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
    unblock(signal_number);
    (void)raise(signal_number);
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) != 0) return;
    bool with_info = (previous.sa_flags & SA_SIGINFO) != 0;
    // A signal the parent made us ignore stays ignored.
    if (!with_info && previous.sa_handler == SIG_IGN) return;
    if (with_info && previous.sa_sigaction == handler) return;  // already ours
    g_previous[signal_number] = previous;
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // On the alternate stack when there is one, so a stack overflow still
    // restores.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    (void)sigaction(signal_number, &action, nullptr);
}

// Stop from outside (kill -TSTP): the user's settings go back while the
// program is stopped, and once continued it takes the terminal as the user
// left it and makes it raw again.
void on_stop(int signal_number, siginfo_t* /*info*/, void* /*context*/) {
    int saved_errno = errno;
    bool was_raw = g_raw != 0;
    terminal_raw_mode_leave();
    struct sigaction ours;
    (void)sigaction(signal_number, nullptr, &ours);
    (void)signal(signal_number, SIG_DFL);
    unblock(signal_number);
    (void)raise(signal_number);  // stops here until SIGCONT
    (void)sigaction(signal_number, &ours, nullptr);
    if (was_raw) {
        struct termios now;
        if (tcgetattr(g_fd, &now) == 0) g_saved = now;
        struct termios raw = raw_from(g_saved);
        g_raw = 1;
        (void)tcsetattr(g_fd, TCSADRAIN, &raw);
    }
    errno = saved_errno;
}

// Continued after a stop the program could not see coming (SIGSTOP): the
// shell has put its own settings back, so raw mode is set again.
void on_continue(int /*signal_number*/, siginfo_t* /*info*/, void* /*context*/) {
    int saved_errno = errno;
    if (g_raw != 0) {
        struct termios raw = raw_from(g_saved);
        (void)tcsetattr(g_fd, TCSADRAIN, &raw);
    }
    errno = saved_errno;
}

void install_signal_handlers() {
    for (int signal_number : k_fatal_signals) install(signal_number, on_fatal_signal);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        install(signal_number, on_fatal_signal);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

void leave_at_exit() { terminal_raw_mode_leave(); }

}  // namespace

int terminal_raw_mode_enter(int fd) {
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) return 1;
    struct termios raw = raw_from(saved);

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
    // Flushing drops unread keys, which the shell would otherwise take as
    // its own input. The flag is cleared only afterwards, so a signal
    // arriving meanwhile restores too.
    (void)tcsetattr(g_fd, TCSAFLUSH, &g_saved);
    g_raw = 0;
}
