/*
 * Restores a signal's default action before unblocking and raising it, so that neither an
 * installed handler nor the calling thread's mask keeps that action from happening.
 */
#include "console/default_signal.h"

#include <csignal>

void set_signal_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    (void)sigaction(signal_number, &action, nullptr);
}

void raise_default(int signal_number) {
    set_signal_action(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
    (void)raise(signal_number);
}
