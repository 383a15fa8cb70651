// The program's one door to the user's console: read a key, write text,
// erase what was just written, end the process. A backend (terminal, pipe or a
// test script) supplies the operations; everything else calls the
// console_* functions below.
#pragma once

#include <cstddef>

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
    // -1 when input ended. Other keys typed meanwhile stay for later reads.
    // nullptr: the backend has no keyboard to watch, and fd alone is waited on.
    int (*wait_ready)(int fd, short events);
    // Columns of the screen when the keys come from a terminal (its width,
    // or 80 when that is unknown); 0 when they come from no terminal, a pipe
    // or a file. nullptr: no terminal.
    int (*terminal_width)();
};

void console_use(const ConsoleOps* ops);

// Picks the terminal backend when standard input is a terminal, the pipe
// backend otherwise.
void console_open_standard();

// A key code 0..255, or CONSOLE_RESIZED or CONSOLE_CONTINUED. End of input
// ends the program with status 255.
int console_read_event();
// A key code 0..255, passing over the screen's events.
int console_read_key();
void console_write(const char* text);
void console_write_bytes(const char* text, size_t length);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_erase_back(int columns);
[[noreturn]] void console_exit(int status);
// See ConsoleOps::wait_ready; without a backend, fd alone is waited on.
int console_wait_ready(int fd, short events);
// See ConsoleOps::terminal_width.
int console_terminal_width();
// The text written since the last line feed (a prompt, say), as far as the
// first CONSOLE_LINE_KEPT bytes of it, so that it can be written again.
constexpr size_t CONSOLE_LINE_KEPT = 511;
const char* console_current_line();
