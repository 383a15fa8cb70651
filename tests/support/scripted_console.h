// A console driven by a string of key codes, for tests and fuzzing: its
// output is collected, and an exit returns to the caller instead of ending
// the process.
#pragma once

#include <string>
#include <type_traits>

// Runs body(context) with keys as the keyboard. Returns the exit status the
// program asked for, or -1 when body returned by itself. output receives
// every byte written, exactly as written. width is the screen's width in
// columns for erasing; with a width the keys come as from a terminal, whose
// Tab completes names, and names are written as a terminal shows them (0:
// none, as through a pipe).
int scripted_console_run(const std::string& keys, void (*body)(void*), void* context,
                         std::string* output, int width = 0);

// The same for any callable, so a test can state its call as a lambda with
// captures: scripted_console_call(keys, [&] { result = f(x); }, &output).
template <typename Body>
int scripted_console_call(const std::string& keys, Body&& body, std::string* output,
                          int width = 0) {
    using Callable = std::remove_reference_t<Body>;
    return scripted_console_run(
        keys, [](void* context) { (*static_cast<Callable*>(context))(); }, &body, output, width);
}

// What a dialogue function returned and what it wrote, with no keys typed.
struct Said {
    int status;
    std::string output;
};

// Said of call(), a callable returning the function's status.
template <typename Call>
Said said_by(Call&& call) {
    Said said{-1, ""};
    scripted_console_call(
        "", [&] { said.status = call(); }, &said.output);
    return said;
}
