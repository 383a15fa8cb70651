// The program's one door to the user's console: read a key, write text,
// erase what was just written, end the process. A backend (terminal, pipe or a
// test script) supplies the operations; everything else calls the
// console_* functions below.
#pragma once

#include <climits>
#include <cstddef>

#include "console/key_codes.h"

// What read_key gives, besides keys, when the screen may no longer show
// the prompt as it was written: the width changed, or the program was
// continued after a stop (the shell wrote meanwhile).
constexpr int CONSOLE_RESIZED = -2;
constexpr int CONSOLE_CONTINUED = -3;

struct ConsoleOps {
    // Next key code 0..255 in DOS form (extended keys as 00h, scan code),
    // CONSOLE_RESIZED or CONSOLE_CONTINUED, or -1 at end of input or on a
    // read error.
    int (*read_key)();
    // Shows text at once.
    void (*write)(const char* text, size_t length);
    // Blanks the last columns characters written, across the right margin
    // and wrapped rows too, and leaves the cursor on the first of them.
    void (*erase_back)(int columns);
    // Ends the program; must not return.
    void (*exit)(int status);
    // Waits until fd is ready for events (POLLIN or POLLOUT) while still
    // watching the keyboard: 0 when fd is ready, 1 when Ctrl-C was typed,
    // CONSOLE_RESIZED or CONSOLE_CONTINUED when the screen changed before
    // fd was ready (the caller shows what it waits for and waits again;
    // the event is not given again), -1 when input ended. Other keys typed
    // meanwhile stay for later reads. A backend with no keyboard to watch
    // waits on fd alone.
    int (*wait_ready)(int fd, short events);
    // Columns of the screen when the keys come from a terminal (its width,
    // or 80 when that is unknown); 0 when they come from no terminal, a pipe
    // or a file.
    int (*terminal_width)();
    // Shows name[from, length), a file name: on a terminal as shown_name.h
    // says, elsewhere byte for byte.
    void (*write_name)(const char* name, size_t length, size_t from);
};

void console_use(const ConsoleOps* ops);

// Picks the terminal backend when standard input is a terminal, the pipe
// backend otherwise.
void console_open_standard();

// A key code 0..255, or CONSOLE_RESIZED or CONSOLE_CONTINUED. End of input
// ends the program with status 255.
int console_read_event();
void console_write(const char* text);
void console_write_bytes(const char* text, size_t length);
// Longest text console_printf writes whole, far more than the program's own
// texts need (names, of any length, go through console_name_message). A
// longer one is cut to this, keeping the line feed its format ends in.
constexpr size_t CONSOLE_MESSAGE_MAX = PATH_MAX + 256;
// A file name (or the part of it from byte from on), which on a terminal
// can neither act on it nor show a byte that is no character.
void console_write_name(const char* name, size_t length, size_t from = 0);
// A message naming a file: the program's text before and after, written as
// it stands, and the name between them written as a name.
void console_name_message(const char* before, const char* name, const char* after);
// The program's own text with its arguments, names excluded: a text
// longer than CONSOLE_MESSAGE_MAX is cut, keeping its closing line feed.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_erase_back(int columns);
[[noreturn]] void console_exit(int status);
// See ConsoleOps::wait_ready.
int console_wait_ready(int fd, short events);
// The signals that would end the program, held during a save whichever
// the backend (see ending_signals.h): from now on; whether one has come
// that is to end it; let through again.
void console_hold_ending_signals();
bool console_ending_signal_pending();
void console_release_ending_signals();
// See ConsoleOps::terminal_width.
int console_terminal_width();
// The text written since the last line feed (a prompt, say), as far as the
// first CONSOLE_LINE_KEPT bytes of it, so that it can be written again.
constexpr size_t CONSOLE_LINE_KEPT = 511;
const char* console_current_line();
