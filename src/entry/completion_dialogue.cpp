#include "entry/completion_dialogue.h"

#include <cstdio>

#include "console/console.h"
#include "entry/break_out.h"
#include "entry/folder_completion.h"
#include "entry/prompt_redraw.h"

namespace {

// Whether count matches are to be listed: y or Space lists them; n, Esc or
// Backspace does not; any other key rings the bell. The question is the
// waiting prompt meanwhile.
bool ask_to_list_all(int count) {
    static char question[64];
    (void)std::snprintf(question, sizeof question, "\nDisplay all %d possibilities? (y or n)",
                        count);
    WaitingPrompt name = redraw_waiting();
    redraw_set_waiting(WaitingPrompt{question, nullptr});
    console_write(question);
    bool yes = false;
    for (;;) {
        int key = redraw_next_key();
        if (key == KEY_CTRL_C) prompt_break_out();
        if (key == 'y' || key == 'Y' || key == ' ') {
            yes = true;
            break;
        }
        if (key == 'n' || key == 'N' || key == KEY_ESC || key == KEY_BACKSPACE) break;
        console_write("\a");
    }
    redraw_set_waiting(name);
    return yes;
}

}  // namespace

void complete_name(Line* line, bool again) {
    FolderMatches found;
    match_in_folder(line->buffer, static_cast<size_t>(line->length), &found);
    char added[COMPLETION_ADDED_ROOM];
    size_t n = completion_addition(line->buffer, static_cast<size_t>(line->length), found.matches,
                                   found.count, added);
    if (n > 0) {
        line_add_text(line, added, static_cast<int>(n));
    } else if (found.count == 0 || (found.count > 1 && !again)) {
        console_write("\a");
    } else if (found.count > 1) {
        if (found.count >= MATCHES_ASKED_FROM) {
            // Not held while the answer is awaited, which may end the
            // program; read again for the list.
            int count = found.count;
            folder_matches_free(&found);
            if (ask_to_list_all(count))
                match_in_folder(line->buffer, static_cast<size_t>(line->length), &found);
        }
        console_write("\n");
        completion_columns(
            found.matches, found.count, console_terminal_width(), console_write_bytes,
            [](const char* name, size_t length) { console_write_name(name, length); });
        redraw_write_again();
    }
    folder_matches_free(&found);
}
