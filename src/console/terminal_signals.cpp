#include "console/terminal_signals.h"

#include <cerrno>
#include <csignal>

#include "console/default_signal.h"
#include "console/ending_signals.h"
#include "console/job_control.h"
#include "console/raw_mode.h"
#include "console/screen_events.h"

namespace {

struct sigaction g_previous[NSIG];

void on_fatal_signal(int signal_number, siginfo_t* info, void* context) {
    int saved_errno = errno;
    raw_mode_leave_for_good();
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
    bool was_raw = raw_mode_on();
    raw_mode_leave();
    struct sigaction ours;
    (void)sigaction(signal_number, nullptr, &ours);
    raise_default(signal_number);  // stops here until SIGCONT
    (void)sigaction(signal_number, &ours, nullptr);
    if (was_raw) raw_mode_resume(true);
    errno = saved_errno;
}

// Continued after a stop the program could not see coming (SIGSTOP): the
// shell has put its own settings back, so raw mode is set again. After
// either stop the prompt is to be written again.
void on_continue(int /*signal_number*/, siginfo_t* /*info*/, void* /*context*/) {
    int saved_errno = errno;
    screen_note_continued();
    if (raw_mode_on()) raw_mode_resume(false);
    errno = saved_errno;
}

}  // namespace

void terminal_signals_install() {
    // Each would otherwise leave the shell without echo or line editing.
    ending_signals_each([](int signal_number) { install(signal_number, on_fatal_signal); });
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

bool terminal_signals_stop_job() {
    if (!job_control_can_stop()) return false;
    // Delivered to this process before kill returns: on_stop gives the
    // terminal back, stops, and takes it again once continued.
    (void)kill(0, SIGTSTP);
    return true;
}
