// Whether the suspend key may stop the program, in process groups and
// sessions of the test's own making: each case runs in children of the
// test, which set themselves up step by step and report through their
// exit status.
#include "console/job_control.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SET_UP_FAILED = 2;

// Waits for child and ends this process with its status.
[[noreturn]] void pass_on(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        _exit(SET_UP_FAILED);
    _exit(WEXITSTATUS(status));
}

// Steps, in order, in a child of the test: s a session of its own, g a
// group of its own, f a child that takes the next steps, i SIGTSTP
// ignored. The last process's answer: 1 for a stop that may be made.
int answer_after(const char* steps) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        for (const char* step = steps; *step != '\0'; ++step) {
            bool done = true;
            switch (*step) {
                case 's': done = setsid() >= 0; break;
                case 'g': done = setpgid(0, 0) == 0; break;
                case 'i': done = signal(SIGTSTP, SIG_IGN) != SIG_ERR; break;
                case 'f': {
                    pid_t next = fork();
                    if (next != 0) pass_on(next);
                    break;
                }
                default: done = false;
            }
            if (!done) _exit(SET_UP_FAILED);
        }
        _exit(job_control_can_stop() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(JobControl, OnlyWhereAShellCouldContinueTheJob) {
    const struct {
        const char* name;
        const char* steps;
        int answer;
    } cases[] = {
        // A session leader's group has no parent in its session.
        {"OwnSession", "s", 0},
        // A group whose member's parent is in another group of the session,
        // as a shell starts a job.
        {"JobOfAShell", "sfg", 1},
        // Its parent in the same group (a script that ran it): the group is
        // the one its parent's parent started.
        {"ParentInTheSameGroup", "sfgf", 1},
        {"ParentInTheSameOrphanedGroup", "sf", 0},
        {"SigtstpIgnored", "sfgi", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(answer_after(c.steps), c.answer) << c.name;
}

}  // namespace
