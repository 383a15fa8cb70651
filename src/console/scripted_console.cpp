/*
 * Runs a body of code against a console held in memory: keys come from one string, output is added
 * to another, and an exit jumps back out. The operations take no context, so they find the current
 * run through g_script, put back afterwards.
 */
#include "console/scripted_console.h"

#include <csetjmp>

#include "console/console.h"

namespace {

// Only plain data lives across the jump, so leaving body's frames this way
// skips no destructor that matters.
struct Script {
    const std::string* keys;
    size_t next;
    std::string* output;
    int column;
    std::jmp_buf exit_point;
};

Script* g_script = nullptr;

int script_read_key() {
    if (g_script->next >= g_script->keys->size()) return -1;
    // Unsigned, so that where char is signed the byte FFh reads as 255 and not as the -1 that ends
    // the keys.
    return static_cast<unsigned char>((*g_script->keys)[g_script->next++]);
}

void script_write(const char* text, size_t length) {
    g_script->output->append(text, length);
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r')
            g_script->column = 1;
        else if (c == '\b')
            g_script->column = g_script->column > 1 ? g_script->column - 1 : 1;
        else if (c != '\a')
            ++g_script->column;
    }
}

void script_cursor_position(int* column, int* row) {
    *column = g_script->column;
    *row = 1;
}

// Moves left only, by backspaces that land in output too.
void script_move_cursor(int column, int /*row*/) {
    if (column < 1) return;
    while (g_script->column > column) script_write("\b", 1);
}

// A jump cannot deliver 0, so the status travels one higher: exit 0 arrives as 1 and becomes 0
// again.
void script_exit(int status) { std::longjmp(g_script->exit_point, status + 1); }

const ConsoleOps k_script_ops = {script_read_key,    script_write, script_cursor_position,
                                 script_move_cursor, script_exit,  nullptr};

}  // namespace

int scripted_console_run(const std::string& keys, void (*body)(void*), void* context,
                         std::string* output) {
    Script script{&keys, 0, output, 1, {}};
    Script* saved = g_script;
    g_script = &script;
    console_use(&k_script_ops);
    int status = -1;
    int jumped = setjmp(script.exit_point);
    if (jumped == 0)
        body(context);
    else
        status = jumped - 1;
    g_script = saved;
    return status;
}
