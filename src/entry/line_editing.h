// A file name as it is typed: bytes added and taken back, a UTF-8
// character assembled from its bytes, and the name echoed as the console
// shows names.
#pragma once

#include <climits>

#include "console/utf8_char.h"

// Longest name kept: as long as the system allows a path. Its buffer is
// one more.
constexpr int LINE_MAX_CHARS = PATH_MAX - 1;
constexpr int LINE_BUFFER_SIZE = LINE_MAX_CHARS + 1;

struct Line {
    char* buffer;  // LINE_BUFFER_SIZE bytes
    int length;
    bool lost;             // a character did not fit; the name stays refused
    Utf8Assembly partial;  // the bytes so far of a character still being typed
};

// An empty name in buffer.
Line line_start(char* buffer);

// Writes the name from byte from on: the one place a name is echoed,
// whether a key added to it, it is written again whole after a list of
// matches, or the screen is redrawn.
void line_show(const Line* line, int from);

// Adds count bytes as one unit, echoed; when they do not fit under the
// length limit, rings the bell instead and marks the name lost.
void line_add_text(Line* line, const char* text, int count);

// A byte from 80h up. A whole character is added unless it is a C1 control
// (80h-9Fh, which would act on a terminal); bytes that make no character
// are added as they stand, each a unit of its own.
void line_add_high_byte(Line* line, int key);

// A key below 80h ends a character cut short: its bytes stay in the name
// as bytes, each a unit of its own, so at the length limit the ones that
// fit are kept and each other rings.
void line_settle_partial(Line* line);

// Takes back the last character with the marks drawn over it, and the
// columns the whole took; a byte that is no character is one of one
// column, as its stand-in.
void line_take_back(Line* line);
