// Raw mode on the terminal and the user's settings put back: at exit, from
// a signal handler, around a stop. The terminal backend's first unit.
#pragma once

// Saves fd's settings and arranges the restore at exit, leaving the
// terminal as it is. 0 on success; 1 when the settings cannot be read or
// the exit hook cannot be set.
int raw_mode_prepare(int fd);

// Switches to raw mode after raw_mode_prepare. 0 on success; 1 when the
// terminal cannot be set, and then it is left as it was.
int raw_mode_switch();

// Whether raw mode is on. Safe in a signal handler.
bool raw_mode_on();

// Puts the saved settings back. Safe in a signal handler and to call more
// than once.
void raw_mode_leave();

// The way out for good: an unfinished line ended, then the settings put
// back. Safe in a signal handler.
void raw_mode_leave_for_good();

// The byte the user's settings make the suspend key (stty susp, usually
// Ctrl-Z), which raw mode passes on as a byte; -1 when there is none.
int raw_mode_suspend_key();

// Raw mode again after a stop: from the terminal's settings as the user
// left them (take_current) or from the ones saved at the start. Safe in a
// signal handler.
void raw_mode_resume(bool take_current);
