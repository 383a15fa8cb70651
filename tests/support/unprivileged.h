// Tests of permissions run as root, as CI runs them, by giving up root in a
// child first: root may write any file.
#pragma once

#include <string>
#include <sys/types.h>

// The user and group a test runs as instead of root.
constexpr uid_t UNPRIVILEGED_ID = 65534;

// In a child process: when running as root, becomes UNPRIVILEGED_ID with no
// other groups. False when that failed; true at once when not root.
bool become_unprivileged();
