/*
 * Keeps a typed name and its echo in step. Whole characters and single bytes alike go through
 * line_add_text, which holds the length limit, while the bytes of an unfinished character wait in
 * partial, outside length. No terminator is written here: read_line adds it on Enter.
 */
#include "entry/line_editing.h"

#include <cstring>

#include "console/console.h"
#include "console/shown_name.h"

Line line_start(char* buffer) { return Line{buffer, 0, false, {}}; }

void line_show(const Line* line, int from) {
    console_write_name(line->buffer, static_cast<size_t>(line->length), static_cast<size_t>(from));
}

void line_add_text(Line* line, const char* text, int count) {
    // Tested before anything is copied, so a unit is never split: a two-byte character with one
    // byte free leaves length as it was.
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
    line_show(line, static_cast<int>(start));
}

void line_add_high_byte(Line* line, int key) {
    // The bytes held and this one: those the assembly gives up come first.
    uint8_t bytes[5];
    int held = line->partial.length;
    // Copied first because utf8_assemble changes partial, and the bytes it drops must still be
    // added.
    std::memcpy(bytes, line->partial.bytes, static_cast<size_t>(held));
    bytes[held] = static_cast<uint8_t>(key);
    uint32_t code = 0;
    int dropped = 0;
    int n = utf8_assemble(&line->partial, bytes[held], &code, &dropped);
    for (int i = 0; i < dropped; ++i)
        line_add_text(line, reinterpret_cast<const char*>(bytes + i), 1);
    if (n > 0 && !c1_control(code))
        line_add_text(line, reinterpret_cast<const char*>(line->partial.bytes), n);
}

void line_settle_partial(Line* line) {
    int count = line->partial.length;
    line->partial.length = 0;
    for (int i = 0; i < count; ++i)
        line_add_text(line, reinterpret_cast<const char*>(line->partial.bytes + i), 1);
}

// Needs a length above 0, which read_line checks. lost stays set although room is made.
void line_take_back(Line* line) {
    int columns = 0;
    size_t start = name_last_character(line->buffer, static_cast<size_t>(line->length), &columns);
    console_erase_back(columns);
    line->length = static_cast<int>(start);
}
