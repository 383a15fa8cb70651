#include "scripted_console.h"

#include <csetjmp>

#include "console/column_tracker.h"
#include "console/console.h"
#include "console/pipe_console.h"
#include "console/shown_name.h"

namespace {

// Only plain data lives across the jump, so leaving body's frames this way
// skips no destructor that matters.
struct Script {
    const std::string* keys;
    size_t next;
    std::string* output;
    ColumnTracker tracker;
    std::jmp_buf exit_point;
};

Script* g_script = nullptr;

int script_read_key() {
    if (g_script->next >= g_script->keys->size()) return -1;
    return static_cast<unsigned char>((*g_script->keys)[g_script->next++]);
}

void script_write(const char* text, size_t length) {
    g_script->output->append(text, length);
    column_tracker_advance(&g_script->tracker, text, length);
}

void script_erase_back(int columns) {
    for (int i = 0; i < columns; ++i) {
        char bytes[COLUMN_ERASE_MAX];
        size_t n = column_tracker_erase(&g_script->tracker, bytes);
        if (n == 0) return;
        g_script->output->append(bytes, n);
    }
}

void script_exit(int status) { std::longjmp(g_script->exit_point, status + 1); }

// A width makes the script a terminal's keyboard; without one it is a pipe.
int script_terminal_width() { return g_script->tracker.width; }

// On a terminal, names are shown as a terminal shows them.
void script_write_name(const char* name, size_t length, size_t from) {
    if (g_script->tracker.width > 0)
        name_show(name, length, from, script_write);
    else
        script_write(name + from, length - from);
}

// The script is no keyboard to watch during a wait.
const ConsoleOps SCRIPT_OPS = {script_read_key,  script_write,  script_erase_back,
                               script_exit,      wait_fd_alone, script_terminal_width,
                               script_write_name};

}  // namespace

int scripted_console_run(const std::string& keys, void (*body)(void*), void* context,
                         std::string* output, int width) {
    Script script{&keys, 0, output, {}, {}};
    column_tracker_reset(&script.tracker, width);
    Script* saved = g_script;
    g_script = &script;
    console_use(&SCRIPT_OPS);
    int status = -1;
    int jumped = setjmp(script.exit_point);
    if (jumped == 0)
        body(context);
    else
        status = jumped - 1;
    g_script = saved;
    return status;
}
