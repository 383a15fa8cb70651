// Handing a signal to its default action, so that it ends (or stops) the
// process and the parent sees that signal as the cause: what the terminal's
// signal handlers and a failed write of the dialogue end with; and setting
// a signal's action.
#pragma once

// Sets a signal's action to handler (SIG_DFL, SIG_IGN or a function), with
// no flags and nothing blocked while it runs. Safe in a signal handler.
void set_signal_action(int signal_number, void (*handler)(int));

// Raises signal_number, unblocked, with its default action. Safe in a
// signal handler.
void raise_default(int signal_number);
