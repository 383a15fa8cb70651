/*
 * Writes the echo first, since control does not come back from console_exit.
 */
#include "entry/break_out.h"

#include "console/console.h"

void prompt_break_out() {
    console_write("^C\n");
    console_exit(255);
}
