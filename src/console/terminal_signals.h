// The terminal's signals: every signal that would end the process with the
// terminal still raw puts it back first, and a stop (SIGTSTP, SIGCONT) gives
// the user's settings back until the program continues.
#pragma once

// Installs the handlers, leaving alone any signal the parent made us
// ignore; a handler that was there before (a sanitizer's) still runs.
void terminal_signals_install();
