#include "console/screen_events.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/stdout_writer.h"

namespace {

volatile sig_atomic_t g_resized = 0;
// Continued after a stop: the shell has written meanwhile, so the prompt is
// written again before the next key is awaited.
volatile sig_atomic_t g_continued = 0;
int g_width = 0;               // the width the writer follows
bool g_width_changed = false;  // and it changed since the last event

void on_resize(int /*signal_number*/) { g_resized = 1; }

}  // namespace

void screen_events_start() {
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGWINCH, &action, nullptr);
    g_width = screen_width();
    stdout_writer_set_width(g_width);
}

int screen_width() {
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void screen_follow_resize() {
    if (g_resized == 0) return;
    g_resized = 0;
    int width = screen_width();
    if (width == g_width) return;
    g_width = width;
    g_width_changed = true;
    stdout_writer_set_width(width);
}

void screen_note_continued() { g_continued = 1; }

int screen_event() {
    screen_follow_resize();
    int event = g_continued != 0 ? CONSOLE_CONTINUED : g_width_changed ? CONSOLE_RESIZED : 0;
    g_continued = 0;
    g_width_changed = false;
    return event;
}

void screen_hold_signals(sigset_t* before) {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGCONT);
    (void)sigprocmask(SIG_BLOCK, &held, before);
}
