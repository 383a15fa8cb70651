#include "console/ending_signals.h"

#include <csignal>

namespace {

struct EndingSignal {
    int number;
    bool fault;  // raised by the program's own fault: it cannot wait
};

// SIGPIPE and SIGXFSZ are not here (see output_signals.h); the stops, and
// the signals whose default is to do nothing, end nothing.
const EndingSignal ENDING_SIGNALS[] = {
    {SIGTERM, false},   {SIGHUP, false},  {SIGINT, false},  {SIGQUIT, false}, {SIGSEGV, true},
    {SIGBUS, true},     {SIGFPE, true},   {SIGILL, true},   {SIGABRT, true},  {SIGTRAP, true},
    {SIGSYS, true},     {SIGALRM, false}, {SIGUSR1, false}, {SIGUSR2, false}, {SIGXCPU, false},
    {SIGVTALRM, false}, {SIGPROF, false}, {SIGIO, false},   {SIGPWR, false},  {SIGSTKFLT, false}};

bool g_held = false;
sigset_t g_held_set;  // made once a hold, and looked at on every write
sigset_t g_before;    // the mask to go back to

void held_set(sigset_t* set) {
    sigemptyset(set);
    for (const EndingSignal& s : ENDING_SIGNALS)
        if (!s.fault) sigaddset(set, s.number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        sigaddset(set, signal_number);
}

bool ignored(int signal_number) {
    struct sigaction action {};
    return sigaction(signal_number, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
           action.sa_handler == SIG_IGN;
}

}  // namespace

void ending_signals_each(void (*each)(int signal_number)) {
    for (const EndingSignal& s : ENDING_SIGNALS) each(s.number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        each(signal_number);
}

void ending_signals_hold() {
    if (g_held) return;
    held_set(&g_held_set);
    g_held = sigprocmask(SIG_BLOCK, &g_held_set, &g_before) == 0;
}

bool ending_signals_stop_pending() {
    if (!g_held) return false;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (sigismember(&g_held_set, signal_number) == 1 &&
            sigismember(&pending, signal_number) == 1 &&
            sigismember(&g_before, signal_number) != 1 && !ignored(signal_number))
            return true;
    return false;
}

void ending_signals_release() {
    if (!g_held) return;
    g_held = false;
    (void)sigprocmask(SIG_SETMASK, &g_before, nullptr);
}
