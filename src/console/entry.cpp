// Key rules shared by every menu and field: echo, Ctrl-C, Esc and limits.
#include "console/entry.h"

#include <cstring>

#include "console/console.h"

namespace {

[[noreturn]] void break_out() {
    console_write("^C\n");
    console_exit(255);
}

bool printable(int key) { return key >= 0x20 && key <= 0x7E; }

void echo(int key) {
    char c = static_cast<char>(key);
    console_write_bytes(&c, 1);
}

}  // namespace

int prompt_key(const char* prompt, const char* allowed) {
    for (;;) {
        console_write(prompt);
        int key = console_read_key();
        if (key == KEY_CTRL_C) break_out();
        int upper = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
        // strchr also matches the terminating zero, so a 0 key has to be ruled out first or it
        // would count as allowed.
        if (upper == 0 || std::strchr(allowed, upper) == nullptr) continue;
        if (printable(key)) echo(key);
        return static_cast<signed char>(upper);
    }
}

int16_t read_number(int16_t default_value) {
    // The value is kept modulo 65536 as digits arrive, so no length overflows.
    unsigned value = 0;
    int length = 0;
    bool negative = false;
    for (;;) {
        int key = console_read_key();
        bool digit = key >= '0' && key <= '9';
        if (digit || (key == '-' && length == 0)) {
            // The minus counts toward the limit too. A refused character only beeps, so value and
            // length stay as they were.
            if (length >= ENTRY_MAX_CHARS) {
                console_write("\a");
                continue;
            }
            echo(key);
            ++length;
            if (digit)
                value = (value * 10u + static_cast<unsigned>(key - '0')) & 0xFFFFu;
            else
                negative = true;
            continue;
        }
        if (key == KEY_CTRL_C) break_out();
        // Any other key, Backspace and Esc included, ends the field and is not echoed.
        break;
    }
    // A minus alone has length 1 and no digit, so it gives the default as well.
    if (length == 0 || (negative && length == 1)) return default_value;
    // Two's complement within 16 bits: for -5, 0x10000 - 5 is 0xFFFB, which the cast returns as
    // -5; -70000 is first reduced to 4464 and comes out as -4464.
    if (negative) value = (0x10000u - value) & 0xFFFFu;
    return static_cast<int16_t>(value);
}

int read_line(char* buffer) {
    int length = 0;
    bool lost = false;  // a character did not fit; the name stays refused
    for (;;) {
        int key = console_read_key();
        if (key == KEY_ENTER) {
            buffer[length] = '\0';
            // lost outlasts any backspacing, so a line shortened after an overflow is still
            // refused.
            return lost ? LINE_TOO_LONG : length;
        }
        if (printable(key)) {
            if (length >= LINE_MAX_CHARS) {
                lost = true;
                console_write("\a");
                continue;
            }
            echo(key);
            buffer[length++] = static_cast<char>(key);
        } else if (key == KEY_BACKSPACE) {
            // Nothing typed is left, and erasing further would eat into what stands before the
            // field.
            if (length == 0) continue;
            console_erase_back(1);
            --length;
        } else if (key == KEY_CTRL_C) {
            break_out();
        } else if (key == KEY_ESC) {
            return 0;
        }
    }
}

void wait_for_file(int fd, short events) {
    int result = console_wait_ready(fd, events);
    if (result == 1) break_out();
    if (result < 0) console_exit(255);  // no key will come, as at a prompt
}
