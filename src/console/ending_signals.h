// The signals whose default action ends the program: the one list, both of
// those the terminal restores its settings on and of those a save holds
// until its file is whole again (all but the program's own faults).
#pragma once

// Calls each(signal_number) for every signal that ends the program,
// the real-time ones included.
void ending_signals_each(void (*each)(int signal_number));

// Holds those that can wait (not a fault, which cannot) from now on;
// nothing more when already held.
void ending_signals_hold();

// True when one of the held signals has come since the hold and was not
// blocked before it nor is ignored (nohup's SIGHUP is dropped once let
// through, so it is no reason to give up a save).
bool ending_signals_stop_pending();

// Lets them through again: one that came meanwhile acts now, as it would
// have on arrival.
void ending_signals_release();
