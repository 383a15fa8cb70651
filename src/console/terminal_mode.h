// Raw mode for the terminal on standard input, and the terminal put back as
// it was on every way out (exit, every signal that ends the process,
// crashes) and while the program is stopped (SIGTSTP, then SIGCONT).
#pragma once

// Saves the terminal's settings, switches it to raw mode and arranges the
// restore at exit, on fatal signals and around a stop. 0 on success; 1 when
// the terminal cannot be read or set, and then it is left as it was.
int terminal_raw_mode_enter(int fd);

// Puts the saved settings back. Safe in a signal handler and to call more
// than once.
void terminal_raw_mode_leave();
