// Key rules shared by every menu and field: echo, Ctrl-C, Esc and limits.
#include "entry/prompt.h"

#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "entry/completion_dialogue.h"
#include "entry/line_editing.h"
#include "entry/prompt_redraw.h"

namespace {

bool printable(int key) { return key >= 0x20 && key <= 0x7E; }

void echo(int key) {
    char c = static_cast<char>(key);
    console_write_bytes(&c, 1);
}

}  // namespace

int prompt_key(const char* prompt, const char* allowed) {
    redraw_set_waiting(WaitingPrompt{prompt, nullptr});
    for (;;) {
        console_write(prompt);
        int key = redraw_next_key();
        if (key == KEY_CTRL_C) prompt_break_out();
        int upper = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
        if (upper == 0 || std::strchr(allowed, upper) == nullptr) continue;
        if (printable(key)) echo(key);
        return static_cast<signed char>(upper);
    }
}

namespace {

// A number's keys as typed, to be written again.
struct Digits {
    char text[NUMBER_MAX_CHARS];
    int length;
};

Digits g_digits;

void retype_digits() { console_write_bytes(g_digits.text, static_cast<size_t>(g_digits.length)); }

}  // namespace

int16_t read_number(int16_t default_value) {
    // The value is kept modulo 65536 as digits arrive, so no length overflows.
    unsigned value = 0;
    g_digits = Digits{};
    int& length = g_digits.length;
    bool negative = false;
    redraw_set_waiting(WaitingPrompt{redraw_field_prompt(), retype_digits});
    for (;;) {
        int key = redraw_next_key();
        bool digit = key >= '0' && key <= '9';
        if (digit || (key == '-' && length == 0)) {
            if (length >= NUMBER_MAX_CHARS) {
                console_write("\a");
                continue;
            }
            echo(key);
            g_digits.text[length++] = static_cast<char>(key);
            if (digit)
                value = (value * 10u + static_cast<unsigned>(key - '0')) & 0xFFFFu;
            else
                negative = true;
            continue;
        }
        if (key == KEY_CTRL_C) prompt_break_out();
        break;
    }
    if (length == 0 || (negative && length == 1)) return default_value;
    if (negative) value = (0x10000u - value) & 0xFFFFu;
    return static_cast<int16_t>(value);
}

namespace {

// The name read_line is building.
Line g_line;

void retype_name() { line_show(&g_line, 0); }

}  // namespace

int read_line(char* buffer) {
    g_line = line_start(buffer);
    Line& line = g_line;
    // Tab completes on a terminal only; through a pipe it stays a key that
    // does nothing.
    bool terminal = console_terminal_width() > 0;
    redraw_set_waiting(WaitingPrompt{redraw_field_prompt(), retype_name});
    bool after_tab = false;
    bool scan_code = false;  // the key before was an extended key's 00h
    for (;;) {
        int key = redraw_next_key();
        bool tab = key == KEY_TAB && terminal;
        // The scan code after 00h is a key of its own, never a byte of the
        // name: F11's 85h adds nothing, the left arrow's 4Bh a K.
        bool after_null = scan_code;
        scan_code = key == 0x00;
        if (after_null && key >= 0x80) {
            after_tab = false;
            continue;
        }
        if (key >= 0x80) {
            line_add_high_byte(&line, key);
        } else {
            line_settle_partial(&line);
            if (key == KEY_ENTER) {
                buffer[line.length] = '\0';
                // An empty name cancels, even one that lost a character
                // before it was emptied.
                if (line.length == 0) return 0;
                return line.lost ? LINE_TOO_LONG : line.length;
            }
            if (printable(key)) {
                char c = static_cast<char>(key);
                line_add_text(&line, &c, 1);
            } else if (key == KEY_BACKSPACE) {
                if (line.length > 0) line_take_back(&line);
            } else if (tab) {
                complete_name(&line, after_tab);
            } else if (key == KEY_CTRL_C) {
                prompt_break_out();
            } else if (key == KEY_ESC) {
                return 0;
            }
        }
        after_tab = tab;
    }
}
