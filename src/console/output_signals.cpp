/*
 * Turns a failed write into death by the signal that was ignored, SIGPIPE or SIGXFSZ; other errors
 * return to the caller.
 */
#include "console/output_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/default_signal.h"

namespace {

// Set by the terminal backend while it runs; none for a pipe.
void (*g_restore)() = nullptr;

}  // namespace

void output_signals_ignore() {
    set_signal_action(SIGPIPE, SIG_IGN);
    set_signal_action(SIGXFSZ, SIG_IGN);
}

void output_signals_set_restore(void (*restore)()) { g_restore = restore; }

void output_failed(int error) {
    int signal_number = 0;
    if (error == EPIPE)
        signal_number = SIGPIPE;
    else if (error == EFBIG)
        signal_number = SIGXFSZ;
    else
        return;
    // Must come before the signal, which normally ends the process.
    if (g_restore != nullptr) g_restore();
    raise_default(signal_number);
    // Reached only if raise_default returns.
    std::_Exit(128 + signal_number);
}
