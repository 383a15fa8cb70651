// Waits on files with the program on a pseudo-terminal this test drives: a
// FIFO whose writer sends nothing, one whose reader takes nothing; Ctrl-C
// ends either wait as at a prompt, keys typed meanwhile are kept, and the
// terminal is put back; the same for the program's own standard output, a
// pipe that stalls. Also: the dialogue's output pipe closed under a
// terminal ends the program by SIGPIPE with the terminal put back.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pty_session.h"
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

// A test with the program on a terminal of its own.
class OnTerminal : public InScratchDir<> {
protected:
    void start(int output_fd = -1) { ASSERT_TRUE(pty_.start(dir_, output_fd)); }
    void type(const std::string& keys) { pty_.type(keys); }
    bool show_until(const std::string& text) { return pty_.show_until(text); }
    int finish() { return pty_.finish(); }
    const std::string& shown() const { return pty_.shown(); }
    void expect_terminal_restored() {
        EXPECT_TRUE(pty_.settings_restored()) << "the terminal was left in raw mode";
    }

    PtySession pty_;
};

// Which wait, and the keys that lead into it after the size menu.
struct WaitCase {
    const char* name;
    std::string keys;
    std::string last_echo;  // shown when the program is at (or about to be at) the wait
    bool held = true;       // the FIFO's ends held open here; false: it has no writer yet
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class CtrlCDuringWait : public OnTerminal, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CtrlCDuringWait, EndsTheProgramAsAtAPrompt) {
    const WaitCase& c = GetParam();
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Both ends held here and never used: a writer that sends nothing, a
    // reader that takes nothing.
    int held = c.held ? open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -2;
    ASSERT_NE(held, -1);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown();
    type(c.keys);
    ASSERT_TRUE(show_until(c.last_echo)) << shown();
    type("\x03");
    EXPECT_EQ(finish(), 255);
    // Nothing between the name and the ^C: the program was still waiting.
    EXPECT_EQ(shown().substr(shown().rfind(c.last_echo)), c.last_echo + "^C\r\n");
    expect_terminal_restored();
    if (held >= 0) close(held);
}

INSTANTIATE_TEST_SUITE_P(
    Fifo, CtrlCDuringWait,
    ::testing::Values(WaitCase{"load_writer_sends_nothing", "2FNfifo\r", "Filename: fifo"},
                      // 184346 bytes of HEX do not fit in the FIFO's buffer.
                      WaitCase{"save_reader_takes_nothing", "2FNsample64.bin\rSINfifo\r",
                               "Filename: fifo"},
                      // Opened before its writer exists, as cat would be.
                      WaitCase{"load_before_any_writer", "2FNfifo\r", "Filename: fifo", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The image goes out through the program's own standard output, a pipe
// whose reader stops after the name: 184346 bytes of HEX do not fit, and
// Ctrl-C on the terminal ends the wait.
TEST_F(OnTerminal, CtrlCEndsAWaitOnItsOwnStalledOutput) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    start(out[1]);
    std::string seen;
    ASSERT_TRUE(PtySession::read_until(out[0], SIZE_MENU, &seen)) << seen;
    type("2FNsample64.bin\rSIN/dev/stdout\r");
    ASSERT_TRUE(PtySession::read_until(out[0], "Filename: /dev/stdout", &seen)) << seen;
    type("\x03");
    EXPECT_EQ(finish(), 255);
    expect_terminal_restored();
    close(out[0]);
}

TEST_F(OnTerminal, KeysTypedDuringAWaitAreKeptForLater) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown();
    type("2FNfifo\r");
    ASSERT_TRUE(show_until("Filename: fifo")) << shown();
    // Esc for the edit menu, typed while the program waits for the file.
    type("\x1b");
    std::string image = read_file(dir_ + "/sample64.bin");
    ASSERT_EQ(write(writer, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    ASSERT_TRUE(show_until(on_screen(EDIT_MENU + SOURCE_MENU))) << shown();
    type("\x1b\x1b");
    EXPECT_EQ(finish(), 0);
    expect_terminal_restored();
    close(writer);
}

// A FIFO whose writer comes after the program opened it is read, not
// taken for an empty file.
TEST_F(OnTerminal, AFifoIsLoadedFromAWriterThatComesLater) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int opens = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, fifo.c_str(), IN_OPEN), 0);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown();
    type("2FNfifo\r");
    // The writer comes only once the program has opened the FIFO.
    pollfd opened = {opens, POLLIN, 0};
    ASSERT_EQ(poll(&opened, 1, 20000), 1) << "the program did not open the FIFO";
    close(opens);
    // Without blocking: a program that gave up on the FIFO has no reader.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << "the program no longer reads the FIFO: " << shown();
    ASSERT_EQ(fcntl(writer, F_SETFL, 0), 0);
    std::string image = read_file(dir_ + "/sample64.bin");
    ASSERT_EQ(write(writer, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    close(writer);
    ASSERT_TRUE(show_until(on_screen(EDIT_MENU))) << shown();
    type("\x1b\x1b\x1b");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(shown().find("Too Short"), std::string::npos) << shown();
    expect_terminal_restored();
}

// A FIFO whose reader goes away while the save waits for room: the wait
// ends, the save says Write Error and the dialogue goes on.
TEST_F(OnTerminal, AFifoReaderThatGoesAwayEndsTheWaitWithAWriteError) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    int room = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(room, 0);
    int writes = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(writes, 0);
    ASSERT_GE(inotify_add_watch(writes, fifo.c_str(), IN_MODIFY), 0);
    start();
    ASSERT_TRUE(show_until(on_screen(SIZE_MENU))) << shown();
    type("2FNsample64.bin\rSINfifo\r");
    ASSERT_TRUE(show_until("Filename: fifo")) << shown();
    // 184346 bytes of HEX: once the FIFO is full (its last page may stay
    // part empty) the program waits for room.
    int queued = 0;
    while (queued <= room - PIPE_BUF) {
        pollfd written = {writes, POLLIN, 0};
        ASSERT_EQ(poll(&written, 1, 20000), 1) << "the FIFO did not fill: " << shown();
        char events[4096];
        ASSERT_GT(read(writes, events, sizeof events), 0);
        ASSERT_EQ(ioctl(reader, FIONREAD, &queued), 0);
    }
    close(writes);
    close(reader);
    ASSERT_TRUE(show_until("? 'fifo' Write Error\r\n")) << shown();
    ASSERT_TRUE(show_until(on_screen(EDIT_MENU))) << shown();
    type("\x1b\x1b\x1b");
    EXPECT_EQ(finish(), 0);
    expect_terminal_restored();
}

TEST_F(OnTerminal, ClosedOutputEndsByBrokenPipeWithTheTerminalRestored) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    start(out[1]);
    std::string seen;
    ASSERT_TRUE(PtySession::read_until(out[0], SIZE_MENU, &seen)) << seen;
    close(out[0]);
    type("2");
    EXPECT_EQ(finish(), 1000 + SIGPIPE);
    expect_terminal_restored();
}

}  // namespace
