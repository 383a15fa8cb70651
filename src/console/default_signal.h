// Handing a signal to its default action, so that it ends (or stops) the
// process and the parent sees that signal as the cause: what the terminal's
// signal handlers and a failed write of the dialogue end with.
#pragma once

// Raises signal_number, unblocked, with its default action. Safe in a
// signal handler.
void raise_default(int signal_number);
