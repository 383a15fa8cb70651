// Console backend for a real terminal: its operations table, and its start
// (raw mode, its signals, the screen's events) in the one right order.
#pragma once

#include "console/console.h"

// Puts standard input into raw mode; nullptr when that is not possible.
const ConsoleOps* terminal_console();
