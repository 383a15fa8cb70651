// Ctrl-C at any prompt, or during a wait on a file.
#pragma once

// Writes "^C", and the program ends with status 255.
[[noreturn]] void prompt_break_out();
