// The terminal backend's console operations: keys from key_reader, text
// through the standard output writer, which follows the cursor's column
// from what it writes and the screen's width, read again after each resize.
#include "console/terminal.h"

#include <cstdlib>
#include <unistd.h>

#include "console/key_reader.h"
#include "console/output_signals.h"
#include "console/raw_mode.h"
#include "console/screen_events.h"
#include "console/stdout_writer.h"
#include "console/terminal_signals.h"

namespace {

void terminal_write(const char* text, size_t length) {
    screen_follow_resize();
    stdout_write(text, length);
}

void terminal_erase_back(int columns) {
    screen_follow_resize();
    stdout_erase_back(columns);
}

void terminal_exit(int status) {
    raw_mode_leave_for_good();
    std::exit(status);
}

// Output redirected to a file: the matches of a name are still laid out
// for a common screen.
int terminal_width() {
    int width = screen_width();
    return width > 0 ? width : 80;
}

void terminal_write_name(const char* name, size_t length, size_t from) {
    screen_follow_resize();
    stdout_write_name(name, length, from);
}

const ConsoleOps TERMINAL_OPS = {terminal_read_key,  terminal_write,      terminal_erase_back,
                                 terminal_exit,      terminal_wait_ready, terminal_width,
                                 terminal_write_name};

}  // namespace

const ConsoleOps* terminal_console() {
    // The restore at exit, on fatal signals and around a stop is in place
    // before the switch; on failure the terminal is left as it was.
    if (raw_mode_prepare(STDIN_FILENO) != 0) return nullptr;
    terminal_signals_install();
    if (raw_mode_switch() != 0) return nullptr;
    // A write that fails for good puts the terminal back before the
    // program ends.
    output_signals_set_restore(raw_mode_leave);
    stdout_writer_init();
    screen_events_start();
    return &TERMINAL_OPS;
}
