// Keys from the terminal on standard input: bytes gathered as they arrive
// and decoded into DOS key codes, and the terminal's reply to a cursor
// position query picked out of them without losing keys typed meanwhile.
#pragma once

// Next key code 0..255 (an extended key gives 00h, then its scan code on the
// next call), or -1 once input has ended or failed.
int terminal_read_key();

// Waits up to timeout_ms for the reply to "ESC [ 6 n" that was just sent.
// 0 with the row and column; 1 when none came in time or input ended.
int terminal_await_cursor_report(int timeout_ms, int* row, int* column);

// Waits until fd is ready for events while gathering the keys typed
// meanwhile. 0 when fd is ready; 1 as soon as a Ctrl-C is among the
// pending keys; -1 when input has ended. Keys stay pending for later reads.
int terminal_wait_ready(int fd, short events);
