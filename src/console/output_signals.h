// SIGPIPE and SIGXFSZ: ignored for the whole run, so that a save to a closed
// pipe or past a file-size limit sees EPIPE or EFBIG and reports a write
// error; the dialogue itself still ends as those signals would end it.
#pragma once

// Sets both signals to be ignored.
void output_signals_ignore();

// What output_failed calls first to put the console's device back (the
// terminal's settings), or nullptr for nothing.
void output_signals_set_restore(void (*restore)());

// The dialogue can no longer be written (error is the write's errno): EPIPE
// ends the program by SIGPIPE, EFBIG by SIGXFSZ, the restore set with
// output_signals_set_restore run first. Any other error returns and the
// text is dropped.
void output_failed(int error);
