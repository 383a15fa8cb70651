#include "console/terminal_console.h"

// Placeholder until raw mode is in: no terminal backend yet.
const ConsoleOps* terminal_console() { return nullptr; }
