// Console backend for a real terminal: raw mode, DOS key codes from the
// terminal's escape sequences, and the terminal restored on every way out.
#pragma once

#include "console/console.h"

// Puts standard input into raw mode; nullptr when that is not possible.
const ConsoleOps* terminal_console();
