// The signals that would end the program, held while a save has changed a
// file on disk and not yet committed or undone the change, so that the
// file is never left half written or a temporary file left beside it.
#pragma once

#include <csignal>

struct SignalHold {
    bool held;
    sigset_t before;  // the mask to go back to
};

// Holds them from now on; nothing more when already held.
void signal_hold_begin(SignalHold* hold);

// True when one of them has come while held.
bool signal_hold_pending(const SignalHold* hold);

// Lets them through again: one that came meanwhile acts now, as it would
// have on arrival (the program ends, its terminal restored).
void signal_hold_end(SignalHold* hold);
