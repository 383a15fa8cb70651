// What happens to the screen while a key is awaited: a change of width
// (SIGWINCH) and a continue after a stop, told to the prompt as one event
// so that it writes itself again.
#pragma once

#include <csignal>

// Follows SIGWINCH from now on and gives the writer the screen's width.
void screen_events_start();

// The screen's width, or 0 when standard output is no terminal (output
// redirected to a file): then nothing wraps as far as we know.
int screen_width();

// Gives the writer the new width when the screen was resized since the
// last look.
void screen_follow_resize();

// Notes a continue after a stop. Safe in a signal handler.
void screen_note_continued();

// CONSOLE_CONTINUED or CONSOLE_RESIZED when that happened since the last
// call (one event for both), otherwise 0.
int screen_event();

// Holds back the signals that make screen events, so that one arriving
// after their check still cuts the wait for keys short; the mask before
// goes to before.
void screen_hold_signals(sigset_t* before);
