// The prompt that waits for a key, written again on a new line when the
// screen no longer shows it as written: after a stop and continue, and
// after a change of width, which terminals follow each their own way (the
// next key's echo must land after a whole prompt, and a name's erasing
// depends on where its rows break).
#pragma once

// A prompt's text from the start of its line, and what writes again what
// has been typed after it (none at a menu).
struct WaitingPrompt {
    const char* prompt;
    void (*retype)();
};

// The prompt waiting from now on; one prompt waits at a time. The text is
// not copied: it must last while it waits.
void redraw_set_waiting(WaitingPrompt waiting);

// The one waiting now, to be put back after a question asked meanwhile.
WaitingPrompt redraw_waiting();

// The text before a name or number, copied from the line it is typed on
// (the caller has just written it), to be the waiting prompt.
const char* redraw_field_prompt();

// The waiting prompt and what has been typed so far, written again where
// the cursor is.
void redraw_write_again();

// The screen lost the waiting prompt (a console event, CONSOLE_RESIZED or
// CONSOLE_CONTINUED): it is written again on a new line, with what has been
// typed after it. Also during a wait on a file, where the prompt and name
// waited on are shown again.
void redraw_screen_changed();

// The next key; meanwhile the waiting prompt is written again on a new line
// whenever the screen lost it.
int redraw_next_key();
