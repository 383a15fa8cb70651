// Waits on files with the program on a pseudo-terminal this test drives: a
// FIFO whose writer sends nothing, one whose reader takes nothing; Ctrl-C
// ends either wait as at a prompt, keys typed meanwhile are kept, and the
// terminal is put back. Also: the dialogue's output pipe closed under a
// terminal ends the program by SIGPIPE with the terminal put back.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "run_program.h"

namespace {

// How the dialogue looks on the terminal: CR LF line ends, the square in
// UTF-8.
std::string on_screen(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else if (c == '\xFE')
            out += "\xE2\x96\xA0";
        else
            out += c;
    }
    return out;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
}

// The program with a pseudo-terminal as its controlling terminal and
// standard input, and as standard output unless output_fd is given.
class OnTerminal : public InScratchDir<> {
protected:
    void SetUp() override {
        InScratchDir::SetUp();
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_name_ = ptsname(master_);
        // Kept open here, so the settings can be read after the program ends.
        slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave_, 0);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        InScratchDir::TearDown();
    }

    void start(int output_fd = -1) {
        pid_ = fork();
        if (pid_ == 0) {
            signal(SIGPIPE, SIG_DFL);
            setsid();
            int tty = open(slave_name_.c_str(), O_RDWR);  // becomes the controlling terminal
            if (tty < 0) _exit(126);
            dup2(tty, 0);
            dup2(output_fd >= 0 ? output_fd : tty, 1);
            dup2(tty, 2);
            if (chdir(dir_.c_str()) != 0) _exit(126);
            execl(DRIVETAB_BIN, DRIVETAB_BIN, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
        if (output_fd >= 0) close(output_fd);
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads what the program shows from fd until text has appeared; false
    // when 20 seconds pass without it (a hang, not a measurement).
    bool read_until(int fd, const std::string& text, std::string* shown) {
        for (int waited = 0; shown->find(text) == std::string::npos; ) {
            pollfd p = {fd, POLLIN, 0};
            int n = poll(&p, 1, 100);
            if (n == 0 && (waited += 100) > 20000) return false;
            if (n <= 0) continue;
            char buffer[4096];
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) return shown->find(text) != std::string::npos;
            shown->append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    bool show_until(const std::string& text) { return read_until(master_, text, &shown_); }

    // The exit status, or 1000 + signal; the program is killed after 20
    // seconds.
    int finish() {
        int status = 0;
        for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
            if (waited > 20000) kill(pid_, SIGKILL);
            // Drained, so the program never waits on a full terminal.
            pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buffer[4096];
                ssize_t got = read(master_, buffer, sizeof buffer);
                if (got > 0) shown_.append(buffer, static_cast<size_t>(got));
            }
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    void expect_terminal_restored() {
        termios after {};
        ASSERT_EQ(tcgetattr(slave_, &after), 0);
        EXPECT_TRUE(same_settings(before_, after)) << "the terminal was left in raw mode";
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    termios before_{};
    pid_t pid_ = -1;
    std::string shown_;
};

const std::string WHOLE_64 = "\n    Enter ROM Image (64KB) Filename: ";

// Which wait, and the keys that lead into it after the size menu.
struct WaitCase {
    const char* name;
    std::string keys;
    std::string last_echo;  // shown when the program is at (or about to be at) the wait
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class CtrlCDuringWait : public OnTerminal, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CtrlCDuringWait, EndsTheProgramAsAtAPrompt) {
    const WaitCase& c = GetParam();
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Both ends held here and never used: a writer that sends nothing, a
    // reader that takes nothing.
    int held = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown_;
    type(c.keys);
    ASSERT_TRUE(show_until(c.last_echo)) << shown_;
    type("\x03");
    EXPECT_EQ(finish(), 255);
    EXPECT_EQ(shown_.substr(shown_.size() - 4), "^C\r\n");
    expect_terminal_restored();
    close(held);
}

INSTANTIATE_TEST_SUITE_P(
    Fifo, CtrlCDuringWait,
    ::testing::Values(
        WaitCase{"load_writer_sends_nothing", "2FNfifo\r", "Filename: fifo"},
        // 184346 bytes of HEX do not fit in the FIFO's buffer.
        WaitCase{"save_reader_takes_nothing", "2FNsample64.bin\rSINfifo\r",
                 "Filename: fifo"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(OnTerminal, KeysTypedDuringAWaitAreKeptForLater) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown_;
    type("2FNfifo\r");
    ASSERT_TRUE(show_until("Filename: fifo")) << shown_;
    // Esc for the edit menu, typed while the program waits for the file.
    type("\x1b");
    std::string image = read_file(dir_ + "/sample64.bin");
    ASSERT_EQ(write(writer, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    ASSERT_TRUE(show_until(on_screen(EDIT_MENU + SOURCE_MENU))) << shown_;
    type("\x1b\x1b");
    EXPECT_EQ(finish(), 0);
    expect_terminal_restored();
    close(writer);
}

TEST_F(OnTerminal, ClosedOutputEndsByBrokenPipeWithTheTerminalRestored) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    start(out[1]);
    std::string seen;
    ASSERT_TRUE(read_until(out[0], SIZE_MENU, &seen)) << seen;
    close(out[0]);
    type("2");
    EXPECT_EQ(finish(), 1000 + SIGPIPE);
    expect_terminal_restored();
}

}  // namespace
