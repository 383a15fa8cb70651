/*
 * Remembers the one prompt waiting for a key and writes it again, with what was typed after it,
 * when console_read_event gives an event (a negative value) instead.
 */
#include "entry/prompt_redraw.h"

#include <cstdio>

#include "console/console.h"

namespace {

WaitingPrompt g_waiting{};
char g_field_prompt[CONSOLE_LINE_KEPT + 1];

}  // namespace

void redraw_set_waiting(WaitingPrompt waiting) { g_waiting = waiting; }

WaitingPrompt redraw_waiting() { return g_waiting; }

// Each call overwrites the text that an earlier result points to.
const char* redraw_field_prompt() {
    (void)std::snprintf(g_field_prompt, sizeof g_field_prompt, "%s", console_current_line());
    return g_field_prompt;
}

void redraw_write_again() {
    console_write(g_waiting.prompt);
    if (g_waiting.retype != nullptr) g_waiting.retype();
}

void redraw_screen_changed() {
    if (g_waiting.prompt == nullptr) return;
    // A prompt such as "\n?" brings its own line feed.
    if (g_waiting.prompt[0] != '\n') console_write("\n");
    redraw_write_again();
}

int redraw_next_key() {
    for (;;) {
        int key = console_read_event();
        if (key >= 0) return key;
        redraw_screen_changed();
    }
}
