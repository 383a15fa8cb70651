#include "app/file_waits.h"

#include "console/console.h"
#include "entry/break_out.h"
#include "entry/prompt_redraw.h"

namespace {

bool screen_changed(int result) { return result == CONSOLE_RESIZED || result == CONSOLE_CONTINUED; }

// A stalled standard output can be given nothing, not even the prompt again:
// a resize or continue meanwhile is let pass.
int wait_on_own_output(int fd, short events) {
    int result = console_wait_ready(fd, events);
    while (screen_changed(result)) result = console_wait_ready(fd, events);
    if (result != 0) console_exit(255);
    return 0;
}

}  // namespace

int wait_for_file(int fd, short events) {
    for (;;) {
        int result = console_wait_ready(fd, events);
        if (result == 0) return 0;
        if (result == 1) prompt_break_out();
        if (!screen_changed(result)) console_exit(255);  // input ended: no key will come
        // Shown again now, once: what is awaited is the name just typed.
        redraw_screen_changed();
    }
}

const OutputWaits CONSOLE_OUTPUT_WAITS = {
    wait_for_file,
    wait_on_own_output,
    {console_hold_ending_signals, console_ending_signal_pending, console_release_ending_signals}};
