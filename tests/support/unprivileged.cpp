/*
 * Gives up root, user last, since changing groups needs root.
 */
#include "unprivileged.h"

#include <grp.h>
#include <unistd.h>

bool become_unprivileged() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(UNPRIVILEGED_ID) == 0 &&
           setuid(UNPRIVILEGED_ID) == 0;
}
