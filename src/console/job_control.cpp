#include "console/job_control.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A process's parent from /proc/PID/stat ("pid (name) state ppid ..."; the
// name may hold blanks and parentheses, so it is skipped to its last ')');
// -1 when it cannot be read.
pid_t parent_of(pid_t pid) {
    char path[32];
    (void)std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = ::openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[1024];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    (void)::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* name_end = std::strrchr(text, ')');
    if (name_end == nullptr || name_end[1] != ' ' || name_end[2] == '\0' || name_end[3] != ' ')
        return -1;
    char* end = nullptr;
    long parent = std::strtol(name_end + 4, &end, 10);
    if (end == name_end + 4 || parent < 0) return -1;
    return static_cast<pid_t>(parent);
}

// The chain of parents goes up through our own group (a script that ran
// us, say) to the first process outside it.
constexpr int PARENTS_LOOKED_AT = 64;

bool group_orphaned() {
    pid_t group = getpgid(0);
    pid_t session = getsid(0);
    pid_t parent = getppid();
    for (int depth = 0; depth < PARENTS_LOOKED_AT; ++depth) {
        if (parent <= 0) return true;
        pid_t parent_group = getpgid(parent);
        if (parent_group < 0) return true;  // gone meanwhile
        if (parent_group != group) return getsid(parent) != session;
        pid_t next = parent_of(parent);
        if (next < 0) return false;  // unknown: let the stop be tried
        parent = next;
    }
    return false;
}

}  // namespace

bool job_control_can_stop() {
    struct sigaction current;
    if (sigaction(SIGTSTP, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return false;
    return !group_orphaned();
}
