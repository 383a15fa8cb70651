// Key rules shared by every menu and field: echo, Ctrl-C, Esc and limits.
#include "entry/prompt.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/utf8_char.h"
#include "entry/folder_completion.h"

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

// The prompt awaiting a key, kept so that it can be written again on a new
// line when the screen no longer shows it as written: after a stop at any
// prompt, and after a change of width while a name or number is typed,
// whose erasing depends on where its rows break. Each prompt sets it before
// its first key. One prompt waits at a time, so what it refers to is kept
// here too.
struct Waiting {
    const char* prompt;  // its text from the start of its line
    void (*retype)();    // writes again what has been typed; none at a menu
};

Waiting g_waiting{};
// The text before a name or number, taken from the line it is typed on.
char g_field_prompt[CONSOLE_LINE_KEPT + 1];

void take_field_prompt() {
    (void)std::snprintf(g_field_prompt, sizeof g_field_prompt, "%s", console_current_line());
}

// The waiting prompt and what has been typed so far, written again where
// the cursor is.
void write_waiting_again() {
    console_write(g_waiting.prompt);
    if (g_waiting.retype != nullptr) g_waiting.retype();
}

// The next key; meanwhile the waiting prompt is written again on a new
// line whenever the screen lost it.
int next_key() {
    for (;;) {
        int key = console_read_event();
        if (key >= 0) return key;
        if (g_waiting.prompt == nullptr) continue;
        if (key == CONSOLE_CONTINUED || g_waiting.retype != nullptr) {
            if (g_waiting.prompt[0] != '\n') console_write("\n");
            write_waiting_again();
        }
    }
}

}  // namespace

int prompt_key(const char* prompt, const char* allowed) {
    g_waiting = Waiting{prompt, nullptr};
    for (;;) {
        console_write(prompt);
        int key = next_key();
        if (key == KEY_CTRL_C) break_out();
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
    take_field_prompt();
    g_waiting = Waiting{g_field_prompt, retype_digits};
    for (;;) {
        int key = next_key();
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
        if (key == KEY_CTRL_C) break_out();
        break;
    }
    if (length == 0 || (negative && length == 1)) return default_value;
    if (negative) value = (0x10000u - value) & 0xFFFFu;
    return static_cast<int16_t>(value);
}

namespace {

// A name as read_line builds it, with the bytes so far of a UTF-8
// character still being typed.
struct Line {
    char* buffer;
    int length;
    bool lost;  // a character did not fit; the name stays refused
    uint8_t pending[4];
    int pending_length;
};

// Writes the name from byte from on, as the console shows names: the one
// place a name is echoed, whether a key added to it, it is written again
// whole after a list of matches, or the screen is redrawn.
void show_name(const Line* line, int from) {
    console_write_name(line->buffer, static_cast<size_t>(line->length), static_cast<size_t>(from));
}

// The name read_line is building.
Line g_line;

void retype_name() { show_name(&g_line, 0); }

void add_text(Line* line, const char* text, int count) {
    if (line->length + count > LINE_MAX_CHARS) {
        line->lost = true;
        console_write("\a");
        return;
    }
    int old = line->length;
    std::memcpy(line->buffer + line->length, text, static_cast<size_t>(count));
    line->length += count;
    // Bytes kept on their own at the end (shown as stand-ins) may start a
    // character with the ones added: they are erased and shown again.
    size_t length = static_cast<size_t>(line->length);
    size_t start = name_unit_start(line->buffer, length, static_cast<size_t>(old));
    if (start < static_cast<size_t>(old))
        console_erase_back(name_columns(line->buffer, static_cast<size_t>(old), start));
    show_name(line, static_cast<int>(start));
}

// The bytes of a character cut short by a key that cannot continue it stay
// in the name as bytes: a name is bytes. Each is a unit of its own, so at
// the length limit the ones that fit are kept and each other rings.
void settle_pending(Line* line) {
    int count = line->pending_length;
    line->pending_length = 0;
    for (int i = 0; i < count; ++i)
        add_text(line, reinterpret_cast<const char*>(line->pending + i), 1);
}

// A byte from 80h up. A whole character is added unless it is a C1 control
// (80h-9Fh, which would act on a terminal); a byte that starts no valid
// character is added as it stands, and the bytes after it are looked at
// again.
void add_high_byte(Line* line, int key) {
    line->pending[line->pending_length++] = static_cast<uint8_t>(key);
    while (line->pending_length > 0) {
        uint32_t code = 0;
        int n = utf8_decode(line->pending, static_cast<size_t>(line->pending_length), &code);
        if (n == UTF8_INCOMPLETE) return;
        int taken = n > 0 ? n : 1;
        if (n == 0 || code >= 0xA0)
            add_text(line, reinterpret_cast<const char*>(line->pending), taken);
        line->pending_length -= taken;
        std::memmove(line->pending, line->pending + taken,
                     static_cast<size_t>(line->pending_length));
    }
}

// Takes back the name's last character with the marks drawn over it, and
// the columns the whole took; a byte that is no character is one of one
// column, as its stand-in.
void take_back(Line* line) {
    int columns = 0;
    size_t start = name_last_character(line->buffer, static_cast<size_t>(line->length), &columns);
    console_erase_back(columns);
    line->length = static_cast<int>(start);
}

// From this many matches on, they are listed only when the user says so,
// as bash asks (its completion-query-items).
constexpr int MATCHES_ASKED_FROM = 100;

// Whether count matches are to be listed: y or Space lists them; n, Esc or
// Backspace does not; any other key rings the bell. The question is the
// waiting prompt meanwhile.
bool list_them_all(int count) {
    static char question[64];
    (void)std::snprintf(question, sizeof question, "\nDisplay all %d possibilities? (y or n)",
                        count);
    Waiting name = g_waiting;
    g_waiting = Waiting{question, nullptr};
    console_write(question);
    bool yes = false;
    for (;;) {
        int key = next_key();
        if (key == KEY_CTRL_C) break_out();
        if (key == 'y' || key == 'Y' || key == ' ') {
            yes = true;
            break;
        }
        if (key == 'n' || key == 'N' || key == KEY_ESC || key == KEY_BACKSPACE) break;
        console_write("\a");
    }
    g_waiting = name;
    return yes;
}

// Tab: the name extended as far as the matches agree; when that adds
// nothing, again (the key before was Tab too) lists several matches below
// (from MATCHES_ASKED_FROM on, when the user agrees) and writes prompt and
// name again, as a shell does. No match, or several on a first Tab, rings
// the bell.
void complete(Line* line, bool again) {
    FolderMatches found;
    match_in_folder(line->buffer, static_cast<size_t>(line->length), &found);
    char added[COMPLETION_ADDED_ROOM];
    size_t n = completion_addition(line->buffer, static_cast<size_t>(line->length), found.matches,
                                   found.count, added);
    if (n > 0) {
        add_text(line, added, static_cast<int>(n));
    } else if (found.count == 0 || (found.count > 1 && !again)) {
        console_write("\a");
    } else if (found.count > 1) {
        if (found.count >= MATCHES_ASKED_FROM) {
            // Not held while the answer is awaited, which may end the
            // program; read again for the list.
            int count = found.count;
            folder_matches_free(&found);
            if (list_them_all(count))
                match_in_folder(line->buffer, static_cast<size_t>(line->length), &found);
        }
        console_write("\n");
        completion_columns(
            found.matches, found.count, console_terminal_width(), console_write_bytes,
            [](const char* name, size_t length) { console_write_name(name, length); });
        write_waiting_again();
    }
    folder_matches_free(&found);
}

}  // namespace

int read_line(char* buffer) {
    g_line = Line{buffer, 0, false, {}, 0};
    Line& line = g_line;
    // Tab completes on a terminal only; through a pipe it stays a key that
    // does nothing.
    bool terminal = console_terminal_width() > 0;
    take_field_prompt();
    g_waiting = Waiting{g_field_prompt, retype_name};
    bool after_tab = false;
    bool scan_code = false;  // the key before was an extended key's 00h
    for (;;) {
        int key = next_key();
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
            add_high_byte(&line, key);
        } else {
            settle_pending(&line);
            if (key == KEY_ENTER) {
                buffer[line.length] = '\0';
                return line.lost ? LINE_TOO_LONG : line.length;
            }
            if (printable(key)) {
                char c = static_cast<char>(key);
                add_text(&line, &c, 1);
            } else if (key == KEY_BACKSPACE) {
                if (line.length > 0) take_back(&line);
            } else if (tab) {
                complete(&line, after_tab);
            } else if (key == KEY_CTRL_C) {
                break_out();
            } else if (key == KEY_ESC) {
                return 0;
            }
        }
        after_tab = tab;
    }
}

int wait_for_file(int fd, short events) {
    int result = console_wait_ready(fd, events);
    if (result == 1) break_out();
    if (result < 0) console_exit(255);  // no key will come, as at a prompt
    return 0;
}
