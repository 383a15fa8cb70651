// Keys from the terminal on standard input: bytes gathered as they arrive,
// with a note of which arrived together in one read, and decoded into DOS
// key codes.
#pragma once

// Next key code 0..255 (an extended key gives 00h, then its scan code on the
// next call), or -1 once input has ended or failed.
int terminal_read_key();
