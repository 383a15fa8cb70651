// What a prompt routine gave, for the tests of line entry: the status the
// program asked to exit with, the result, what was written and the name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "entry/prompt.h"
#include "scripted_console.h"

struct Outcome {
    int status;  // -1 when the routine returned
    int result;
    std::string output;
    std::string line;    // read_line's buffer on success
    std::string buffer;  // read_line's buffer whatever it returned
};

// width: the screen's columns (0: none, as through a pipe); prompt is
// written first.
inline Outcome run_line(const std::string& keys, int width = 0, const char* prompt = "") {
    char buffer[LINE_BUFFER_SIZE] = {};
    Outcome o{};
    o.status = scripted_console_call(
        keys,
        [&] {
            console_write(prompt);
            o.result = read_line(buffer);
        },
        &o.output, width);
    if (o.status == -1 && o.result > 0) o.line = buffer;
    o.buffer = buffer;
    return o;
}

// A name typed at a line prompt, and what it must give: the buffer at
// Enter and everything written.
struct LineCase {
    const char* name;
    std::string keys;
    std::string line;
    std::string output;
};

// Types c.keys (on a screen of width columns, 0: through a pipe, after
// prompt) and checks the buffer, the output and the result: the name's
// length, or result when given.
inline void check_line(const LineCase& c, int width = 0, const char* prompt = "", int result = -2) {
    Outcome o = run_line(c.keys, width, prompt);
    EXPECT_EQ(o.status, -1) << c.name;
    EXPECT_EQ(o.buffer, c.line) << c.name;
    EXPECT_EQ(o.result, result != -2 ? result : static_cast<int>(c.line.size())) << c.name;
    EXPECT_EQ(o.output, prompt + c.output) << c.name;
}
