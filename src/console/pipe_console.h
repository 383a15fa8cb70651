// Console backend for redirected input: each byte read is one key code as
// it stands (LF counts as Enter), as DOS delivers a redirected file.
#pragma once

#include "console/console.h"

const ConsoleOps* pipe_console();
