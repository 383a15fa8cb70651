// A console driven by a string of key codes, for tests and fuzzing: its
// output is collected, and an exit returns to the caller instead of ending
// the process.
#pragma once

#include <string>

// Runs body(context) with keys as the keyboard. Returns the exit status the
// program asked for, or -1 when body returned by itself. output receives
// every byte written, exactly as written.
int scripted_console_run(const std::string& keys, void (*body)(void*), void* context,
                         std::string* output);
