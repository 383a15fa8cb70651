/*
 * Forks the built program with pipes for its standard input and output, then feeds keys and
 * collects output in one poll loop until the output ends. Closing the input pipe after the last
 * key is what gives the program its end of input. The child is then reaped for its status.
 */
#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sample_image.h"
#include "unprivileged.h"

void exec_drivetab_in(const std::string& dir, int program) {
    // An ignored signal stays ignored across fork and exec, and run_drivetab ignores SIGPIPE in
    // the test process, so later children would inherit that.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (program >= 0) {
        char* const argv[] = {const_cast<char*>(DRIVETAB_BIN), nullptr};
        fexecve(program, argv, environ);
    } else {
        execl(DRIVETAB_BIN, DRIVETAB_BIN, static_cast<char*>(nullptr));
    }
    _exit(127);
}

RunResult run_drivetab(const std::string& keys, const std::string& dir, bool unprivileged) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return {"pipe failed", -1};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // The child must not keep in_pipe[1], or its own copy would hold off the end of its
        // standard input.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // Opened while still root: the checkout may be in a folder only its
        // owner may enter, where the other user could not reach the program.
        int program = unprivileged ? open(DRIVETAB_BIN, O_RDONLY | O_CLOEXEC) : -1;
        if (unprivileged && (program < 0 || !become_unprivileged())) _exit(125);
        exec_drivetab_in(dir, program);
    }
    close(in_pipe[0]);
    // With this copy open, the read below would never return 0 after the program ends.
    close(out_pipe[1]);
    // A program that exits with keys unread then makes write fail with EPIPE instead of killing
    // the test.
    signal(SIGPIPE, SIG_IGN);

    std::string output;
    size_t sent = 0;
    int in_fd = in_pipe[1];
    if (keys.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int waited_ms = 0;
    for (;;) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        int n = poll(fds, in_fd >= 0 ? 2 : 1, 100);
        // Only polls with nothing ready count, and the sum is never reset: the 201st reaches 20100
        // and kills.
        if (n == 0 && (waited_ms += 100) > 20000) {
            kill(pid, SIGKILL);
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(in_fd, keys.data() + sent, keys.size() - sent);
            if (w > 0) sent += static_cast<size_t>(w);
            if (w < 0 || sent == keys.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[65536];
            ssize_t r = read(out_pipe[0], buffer, sizeof buffer);
            if (r <= 0) break;
            output.append(buffer, static_cast<size_t>(r));
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out_pipe[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1000 + WTERMSIG(wstatus);
    return {output, status};
}

std::string make_scratch_dir() {
    std::string dir = make_temp_dir();
    if (write_sample_set(dir) != 0) std::abort();
    return dir;
}
