// Whether the program may stop itself for the suspend key: only where a
// shell's job control can continue it.
#pragma once

// False when SIGTSTP is ignored (the parent has no job control) or the
// process group is orphaned, whose stop the kernel discards: no member's
// parent, as far as the chain of our own parents tells, is in another group
// of the same session, where a shell could continue it. True when that
// chain cannot be read, since a stop there is at worst discarded.
bool job_control_can_stop();
