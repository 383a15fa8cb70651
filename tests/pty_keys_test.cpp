// Keys on a pseudo-terminal this test drives itself, sent byte by byte with
// pauses between them, as a slow link or a busy machine delivers them: the
// bytes of a cursor key that arrive apart are still one key, and Esc with
// nothing after it is Esc.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "run_program.h"

namespace {

constexpr int STEP_LIMIT_MS = 10000;  // allowed for each awaited change on the screen
constexpr int GAP_MS = 10;            // between the bytes of one key
// Above this the pause was the machine's, not the test's, and the run
// proves nothing about a 10 ms pause: it is made again.
constexpr int GAP_TOO_LONG_MS = 30;
constexpr int ATTEMPTS = 5;

long long now_ms() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The program on the slave side of a pseudo-terminal, as its controlling
// terminal and all three standard streams; the test is the terminal.
class PtySession {
public:
    explicit PtySession(const std::string& dir) {
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = 80;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            if (slave > 2) close(slave);
            close(master_);
            if (chdir(dir.c_str()) != 0) _exit(126);
            execl(DRIVETAB_BIN, DRIVETAB_BIN, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }
    ~PtySession() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return master_ >= 0 && pid_ > 0; }
    const std::string& output() const { return output_; }

    void send(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "could not write to the terminal";
    }

    // Sends one byte at a time, GAP_MS apart; the longest pause there was.
    long long send_apart(const std::string& bytes) {
        long long longest = 0;
        long long last = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0) {
                usleep(GAP_MS * 1000);
                long long gap = now_ms() - last;
                if (gap > longest) longest = gap;
            }
            send(bytes.substr(i, 1));
            last = now_ms();
        }
        return longest;
    }

    // Reads until the screen has shown text count times; false on timeout.
    bool wait_for(const std::string& text, size_t count = 1) {
        long long deadline = now_ms() + STEP_LIMIT_MS;
        while (count_of(output_, text) < count) {
            long long left = deadline - now_ms();
            if (left <= 0 || read_some(static_cast<int>(left)) < 0) return false;
        }
        return true;
    }

    // Waits for the program to end; its exit status, or -1.
    int wait_exit() {
        long long deadline = now_ms() + STEP_LIMIT_MS;
        while (now_ms() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (read_some(50) < 0) usleep(10000);
        }
        return -1;
    }

private:
    // Reads what the program wrote, answering cursor position queries as a
    // terminal would. -1 once the program's side is closed.
    int read_some(int timeout_ms) {
        struct pollfd p = {master_, POLLIN, 0};
        int ready = poll(&p, 1, timeout_ms);
        if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return -1;
        size_t before = count_of(output_, "\x1b[6n");
        output_.append(buffer, static_cast<size_t>(n));
        for (size_t q = count_of(output_, "\x1b[6n"); q > before; --q) send("\x1b[1;1R");
        return 1;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
};

class PtyKeys : public InScratchDir<> {
protected:
    // Starts the program and opens the 64 KB file name prompt.
    static bool open_name_prompt(PtySession& s) {
        if (!s.started() || !s.wait_for("BIOS Size:")) return false;
        s.send("2");
        if (!s.wait_for("Source of BIOS Image:")) return false;
        s.send("F");
        if (!s.wait_for("[y/n] ?")) return false;
        s.send("n");
        return s.wait_for("Filename:");
    }
};

// Up is Esc [ A; 00h then 48h reaches the name prompt, which keeps the H.
TEST_F(PtyKeys, UpWithItsBytesApartIsOneKey) {
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        PtySession s(dir_);
        ASSERT_TRUE(open_name_prompt(s)) << s.output();
        long long gap = s.send_apart("\x1b[A");
        s.send("x\r");
        ASSERT_TRUE(s.wait_for("Not Found")) << s.output();
        if (gap > GAP_TOO_LONG_MS && attempt < ATTEMPTS) continue;
        EXPECT_NE(s.output().find("? 'Hx' Not Found"), std::string::npos)
            << "bytes up to " << gap << " ms apart:\n"
            << s.output();
        s.send("\x03");
        EXPECT_EQ(s.wait_exit(), 255);
        return;
    }
}

// Esc alone cancels the name prompt, then leaves the source and size menus.
TEST_F(PtyKeys, EscAloneIsEsc) {
    PtySession s(dir_);
    ASSERT_TRUE(open_name_prompt(s)) << s.output();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for("Source of BIOS Image:", 2)) << s.output();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for("BIOS Size:", 2)) << s.output();
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(), 0) << s.output();
    EXPECT_EQ(s.output().find("Not Found"), std::string::npos) << s.output();
}

}  // namespace
