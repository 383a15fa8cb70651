/*
 * Ends the program with 255 when waiting on standard output fails; otherwise it reports ready.
 */
#include "app/file_waits.h"

#include "console/console.h"
#include "entry/prompt.h"

namespace {

int wait_on_own_output(int fd, short events) {
    if (console_wait_ready(fd, events) != 0) console_exit(255);
    return 0;
}

}  // namespace

const OutputWaits CONSOLE_OUTPUT_WAITS = {wait_for_file, wait_on_own_output};
