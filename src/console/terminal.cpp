// The terminal backend, in three sections: raw mode and the terminal put
// back on every way out, the keys gathered and decoded from standard input,
// and the console operations that tie them to the standard output writer.
#include "console/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/key_decoder.h"
#include "console/output_signals.h"
#include "console/stdout_writer.h"

// =========================================================================
// Raw mode
// =========================================================================

// Raw mode in the manner of linenoise: keys arrive one by one, unechoed,
// with Ctrl-C, Ctrl-S, Ctrl-Q and CR as plain bytes; output processing stays
// on, so "\n" still starts a new line. The terminal is put back as it was on
// every way out (exit, every signal that ends the process, crashes) and
// while the program is stopped (SIGTSTP, then SIGCONT).

namespace {

struct termios g_saved;
int g_fd = -1;
volatile sig_atomic_t g_raw = 0;
// Continued after a stop: the shell has written meanwhile, so the prompt is
// written again before the next key is awaited.
volatile sig_atomic_t g_continued = 0;

// Every signal whose default action ends the process, each of which would
// otherwise leave the shell without echo or line editing. SIGPIPE and
// SIGXFSZ are not among them: the program ignores those, and a write that
// fails says so itself. The real-time signals are added when installing.
const int FATAL_SIGNALS[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGSEGV, SIGBUS,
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

// The way out for good: the shell's prompt is to start a line of its own,
// so a line the program left unfinished is ended first, while its
// output settings are still in place.
void leave_for_good() {
    if (g_raw != 0) stdout_end_line();
    terminal_raw_mode_leave();
}

void on_fatal_signal(int signal_number, siginfo_t* info, void* context) {
    int saved_errno = errno;
    leave_for_good();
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
    raise_default(signal_number);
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
    raise_default(signal_number);  // stops here until SIGCONT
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
// shell has put its own settings back, so raw mode is set again. After
// either stop the prompt is to be written again.
void on_continue(int /*signal_number*/, siginfo_t* /*info*/, void* /*context*/) {
    int saved_errno = errno;
    g_continued = 1;
    if (g_raw != 0) {
        struct termios raw = raw_from(g_saved);
        (void)tcsetattr(g_fd, TCSADRAIN, &raw);
    }
    errno = saved_errno;
}

void install_signal_handlers() {
    for (int signal_number : FATAL_SIGNALS) install(signal_number, on_fatal_signal);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        install(signal_number, on_fatal_signal);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

void leave_at_exit() { leave_for_good(); }

// Saves the terminal's settings, switches it to raw mode and arranges the
// restore at exit, on fatal signals and around a stop. 0 on success; 1 when
// the terminal cannot be read or set, and then it is left as it was.
int raw_mode_enter(int fd) {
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

}  // namespace

void terminal_raw_mode_leave() {
    if (g_raw == 0) return;
    // Flushing drops unread keys, which the shell would otherwise take as
    // its own input. The flag is cleared only afterwards, so a signal
    // arriving meanwhile restores too.
    (void)tcsetattr(g_fd, TCSAFLUSH, &g_saved);
    g_raw = 0;
}

// =========================================================================
// Screen events
// =========================================================================

// A change of width and a continue after a stop are told to the prompt
// that waits for a key, which writes itself again.

namespace {

volatile sig_atomic_t g_resized = 0;
int g_width = 0;               // the width the writer follows
bool g_width_changed = false;  // and it changed since the last event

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
    int width = screen_width();
    if (width == g_width) return;
    g_width = width;
    g_width_changed = true;
    stdout_writer_set_width(width);
}

// CONSOLE_CONTINUED or CONSOLE_RESIZED when that happened since the last
// call (one event for both), otherwise 0.
int screen_event() {
    follow_resize();
    int event = g_continued != 0 ? CONSOLE_CONTINUED : g_width_changed ? CONSOLE_RESIZED : 0;
    g_continued = 0;
    g_width_changed = false;
    return event;
}

// Holds back the signals that make screen events, so that one arriving
// after their check still cuts the wait for keys short.
void hold_screen_signals(sigset_t* before) {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGCONT);
    (void)sigprocmask(SIG_BLOCK, &held, before);
}

}  // namespace

// =========================================================================
// Keys
// =========================================================================

// Bytes gathered as they arrive, with a note of which arrived together in
// one read, and decoded into DOS key codes.

namespace {

// How long the rest of a key sequence is awaited after its last byte: long
// enough for a slow link, short enough that a lone Esc acts at once.
constexpr int SEQUENCE_WAIT_MS = 100;

// Room for a whole key sequence (KEY_SEQUENCE_MAX) and keys typed ahead.
unsigned char g_pending[256];
bool g_read_start[256];  // the byte at this place was the first of a read
size_t g_length = 0;
int g_scan_code = -1;    // second code of an extended key, still to deliver
bool g_ended = false;    // end of input or a read error seen

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void drop_front(size_t count) {
    std::memmove(g_pending, g_pending + count, g_length - count);
    std::memmove(g_read_start, g_read_start + count, (g_length - count) * sizeof g_read_start[0]);
    g_length -= count;
}

// How many bytes at the front came in the same read as the first.
size_t together() {
    size_t n = g_length > 0 ? 1 : 0;
    while (n < g_length && !g_read_start[n]) ++n;
    return n;
}

// Reads what has arrived, waiting up to timeout_ms (-1: as long as it
// takes). With wait_mask (and no time limit) the wait runs under that
// signal mask and a signal ends it. 1 when bytes were added, 0 when the
// time ran out, a signal came or there is no room, -1 when input has ended.
int fill(int timeout_ms, const sigset_t* wait_mask = nullptr) {
    if (g_ended) return -1;
    if (g_length >= sizeof g_pending) return 0;
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms >= 0) {
            long long left = deadline - now_ms();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int ready = wait_mask != nullptr ? ppoll(&p, 1, nullptr, wait_mask) : poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) {
            if (wait_mask != nullptr) return 0;
            continue;
        }
        if (ready == 0) return 0;
        if (ready > 0) {
            ssize_t n = ::read(STDIN_FILENO, g_pending + g_length, sizeof g_pending - g_length);
            if (n > 0) {
                g_read_start[g_length] = true;
                for (size_t i = 1; i < static_cast<size_t>(n); ++i) g_read_start[g_length + i] = false;
                g_length += static_cast<size_t>(n);
                return 1;
            }
            if (n < 0 && errno == EINTR) continue;
        }
        // Hung up, end of input, or a failed read or poll: no key will come.
        g_ended = true;
        return -1;
    }
}

// Next key code 0..255 (an extended key gives 00h, then its scan code on the
// next call), a screen event when one came before the wait for a key, or
// -1 once input has ended or failed. Keys typed ahead come before events.
int terminal_read_key() {
    if (g_scan_code >= 0) {
        int code = g_scan_code;
        g_scan_code = -1;
        return code;
    }
    bool waited = false;  // the wait for the rest of a sequence has run out
    for (;;) {
        KeyDecode key{};
        if (key_decode(g_pending, g_length, together(), !g_ended && !waited, &key) ==
            DECODE_DONE) {
            drop_front(key.consumed);
            waited = false;
            if (key.count == 0) continue;  // an unknown sequence, swallowed
            if (key.count == 2) g_scan_code = key.keys[1];
            return key.keys[0];
        }
        if (g_length == 0) {
            sigset_t before;
            hold_screen_signals(&before);
            int event = screen_event();
            int filled = event != 0 ? 0 : fill(-1, &before);
            (void)sigprocmask(SIG_SETMASK, &before, nullptr);
            if (event != 0) return event;
            if (filled < 0) return -1;
        } else if (fill(SEQUENCE_WAIT_MS) == 0) {
            waited = true;
        }
    }
}

// Waits until fd is ready for events while gathering the keys typed
// meanwhile. 0 when fd is ready; 1 as soon as a Ctrl-C is among the
// pending keys; -1 when input has ended. Keys stay pending for later reads.
int terminal_wait_ready(int fd, short events) {
    for (;;) {
        // Ctrl-C reaches raw mode as the byte 03h, which no key sequence holds.
        if (std::memchr(g_pending, 0x03, g_length) != nullptr) return 1;
        if (g_ended) return -1;
        // With no room for more keys only fd is watched; a full buffer
        // means someone is typing, not waiting.
        bool room = g_length < sizeof g_pending;
        struct pollfd p[2] = {{fd, events, 0}, {STDIN_FILENO, POLLIN, 0}};
        int ready = poll(p, room ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return 0;  // the wait cannot be made; the caller's next try tells
        }
        if (p[0].revents != 0) return 0;
        if (room && p[1].revents != 0 && fill(0) < 0) return -1;
    }
}

// =========================================================================
// The console
// =========================================================================

// Text goes through the standard output writer, which follows the cursor's
// column from what it writes and the screen's width, read again after each
// resize.

void terminal_write(const char* text, size_t length) {
    follow_resize();
    stdout_write(text, length);
}

void terminal_erase_back(int columns) {
    follow_resize();
    stdout_erase_back(columns);
}

void terminal_exit(int status) {
    leave_for_good();
    std::exit(status);
}

// Output redirected to a file: the matches of a name are still laid out
// for a common screen.
int terminal_width() {
    int width = screen_width();
    return width > 0 ? width : 80;
}

void terminal_write_name(const char* name, size_t length, size_t from) {
    follow_resize();
    stdout_write_name(name, length, from);
}

const ConsoleOps TERMINAL_OPS = {terminal_read_key, terminal_write,      terminal_erase_back,
                                 terminal_exit,     terminal_wait_ready, terminal_width,
                                 terminal_write_name};

}  // namespace

const ConsoleOps* terminal_console() {
    if (raw_mode_enter(STDIN_FILENO) != 0) return nullptr;
    stdout_writer_init();
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGWINCH, &action, nullptr);
    g_width = screen_width();
    stdout_writer_set_width(g_width);
    return &TERMINAL_OPS;
}
