// Keys on a terminal: bytes gathered from standard input as they arrive,
// with a note of which arrived together in one read, and decoded into DOS
// key codes by key_decoder.
#pragma once

// Next key code 0..255 (an extended key gives 00h, then its scan code on the
// next call), a screen event when one came before the wait for a key, or
// -1 once input has ended or failed. Keys typed ahead come before events.
int terminal_read_key();

// Waits until fd is ready for events while gathering the keys typed
// meanwhile. 0 when fd is ready; 1 as soon as a Ctrl-C is among the
// pending keys; CONSOLE_RESIZED or CONSOLE_CONTINUED when the screen
// changed meanwhile (once for each); -1 when input has ended. Keys stay
// pending for later reads.
int terminal_wait_ready(int fd, short events);
