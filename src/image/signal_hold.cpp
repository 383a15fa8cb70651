#include "image/signal_hold.h"

namespace {

// Every signal but those the program's own faults raise (they cannot wait,
// and the kernel would end the program without its handler), stop and
// continue, and the ones whose default is to do nothing. SIGPIPE and
// SIGXFSZ are ignored by the program; a write that meets them fails.
const int NOT_HELD[] = {SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,
                        SIGSYS,   SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD,
                        SIGWINCH, SIGURG,  SIGPIPE, SIGXFSZ, SIGKILL, SIGSTOP};

void held_set(sigset_t* set) {
    sigfillset(set);
    for (int signal_number : NOT_HELD) sigdelset(set, signal_number);
}

// A held signal is kept even when ignored (nohup's SIGHUP); it is dropped
// once let through, so it is no reason to give up a save.
bool ignored(int signal_number) {
    struct sigaction action {};
    return sigaction(signal_number, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
           action.sa_handler == SIG_IGN;
}

}  // namespace

void signal_hold_begin(SignalHold* hold) {
    if (hold->held) return;
    sigset_t set;
    held_set(&set);
    hold->held = sigprocmask(SIG_BLOCK, &set, &hold->before) == 0;
}

bool signal_hold_pending(const SignalHold* hold) {
    if (!hold->held) return false;
    sigset_t pending;
    sigset_t set;
    if (sigpending(&pending) != 0) return false;
    held_set(&set);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (sigismember(&set, signal_number) == 1 && sigismember(&pending, signal_number) == 1 &&
            sigismember(&hold->before, signal_number) != 1 && !ignored(signal_number))
            return true;
    return false;
}

void signal_hold_end(SignalHold* hold) {
    if (!hold->held) return;
    hold->held = false;
    (void)sigprocmask(SIG_SETMASK, &hold->before, nullptr);
}
