#include "app/file_waits.h"

#include "console/console.h"
#include "entry/prompt.h"

namespace {

int wait_on_own_output(int fd, short events) {
    if (console_wait_ready(fd, events) != 0) console_exit(255);
    return 0;
}

}  // namespace

int wait_for_file(int fd, short events) {
    int result = console_wait_ready(fd, events);
    if (result == 1) prompt_break_out();
    if (result < 0) console_exit(255);  // no key will come, as at a prompt
    return 0;
}

const OutputWaits CONSOLE_OUTPUT_WAITS = {wait_for_file, wait_on_own_output};
