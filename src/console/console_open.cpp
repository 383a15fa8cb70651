// Choice of backend for the standard streams.
#include <unistd.h>

#include "console/console.h"
#include "console/output_signals.h"
#include "console/pipe_console.h"
#include "console/terminal.h"

void console_open_standard() {
    output_signals_ignore();
    const ConsoleOps* ops = nullptr;
    if (::isatty(STDIN_FILENO) == 1) ops = terminal_console();
    // A null ops here means either that stdin is no terminal or that terminal_console had no
    // backend to give.
    if (ops == nullptr) ops = pipe_console();
    console_use(ops);
}
