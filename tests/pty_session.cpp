#include "pty_session.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include "run_program.h"

namespace {

constexpr int STEP_LIMIT_MS = 20000;

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Reads once from fd into *seen, waiting up to timeout_ms. -1 once the
// other side is closed.
int read_some(int fd, int timeout_ms, std::string* seen) {
    pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready <= 0) return 0;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return -1;
    seen->append(buffer, static_cast<size_t>(got));
    return 1;
}

bool read_until_count(int fd, const std::string& text, size_t count, std::string* seen) {
    for (int waited = 0; count_of(*seen, text) < count;) {
        int n = read_some(fd, 100, seen);
        if (n < 0) return count_of(*seen, text) >= count;
        if (n == 0 && (waited += 100) > STEP_LIMIT_MS) return false;
    }
    return true;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
}

}  // namespace

PtySession::PtySession() {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    // Neither end is left open in the program beyond its standard streams.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 ||
        fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0 ||
        tcgetattr(slave_, &before_) != 0) {
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        master_ = slave_ = -1;
    }
}

PtySession::~PtySession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

bool PtySession::start(const std::string& dir, int output_fd) {
    if (!opened()) return false;
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(output_fd >= 0 ? output_fd : slave_, 1);
        dup2(slave_, 2);
        exec_drivetab_in(dir);
    }
    if (output_fd >= 0) close(output_fd);
    return pid_ > 0;
}

void PtySession::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        ADD_FAILURE() << "could not write to the terminal";
}

bool PtySession::show_until(const std::string& text, size_t count) {
    return read_until_count(master_, text, count, &shown_);
}

bool PtySession::read_until(int fd, const std::string& text, std::string* seen) {
    return read_until_count(fd, text, 1, seen);
}

int PtySession::finish() {
    int status = 0;
    for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
        if (waited > STEP_LIMIT_MS) kill(pid_, SIGKILL);
        // Drained, so the program never waits on a full terminal.
        read_some(master_, 10, &shown_);
    }
    pid_ = -1;
    // What the program wrote just before it ended may still be on its way to
    // this end; a read that may not block first lets that arrive, so the
    // output is whole once it says there is nothing more.
    int flags = fcntl(master_, F_GETFL);
    if (flags >= 0 && fcntl(master_, F_SETFL, flags | O_NONBLOCK) == 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;)
            shown_.append(buffer, static_cast<size_t>(got));
        fcntl(master_, F_SETFL, flags);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

bool PtySession::settings_restored() const {
    termios after{};
    return tcgetattr(slave_, &after) == 0 && same_settings(before_, after);
}
