#include "console/default_signal.h"

#include <csignal>

void raise_default(int signal_number) {
    (void)signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
    (void)raise(signal_number);
}
