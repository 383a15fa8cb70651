// The terminal's signals: every signal that would end the process with the
// terminal still raw puts it back first, and a stop (SIGTSTP, SIGCONT) gives
// the user's settings back until the program continues.
#pragma once

// Installs the handlers, leaving alone any signal the parent made us
// ignore; a handler that was there before (a sanitizer's) still runs.
void terminal_signals_install();

// The suspend key typed: stops the job as the terminal would on its own
// (SIGTSTP to the whole process group, so a pipeline stops together), and
// returns once it is continued. Where no shell could continue it (see
// job_control.h) nothing happens. Whether it stopped.
bool terminal_signals_stop_job();
