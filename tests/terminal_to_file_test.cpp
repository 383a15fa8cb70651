// Tab with standard input a pseudo-terminal this test drives and standard
// output a file: the dialogue reaches the file as it reaches a pipe. (Keys
// and what they show on a terminal are checked in screen_test.py.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "pty_session.h"
#include "run_program.h"

namespace {

class TerminalToFile : public InScratchDir<> {};

// Standard input a terminal, standard output a file: Tab completes all the
// same, and the file receives the dialogue byte for byte as a pipe does,
// with no line ended for a shell's prompt.
TEST_F(TerminalToFile, TabCompletesWithTheOutputInAFile) {
    const std::string out = dir_ + "/dialogue.out";
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    PtySession s;
    ASSERT_TRUE(s.start(dir_, fd));
    // Waits until the file holds text count times; a hang, not a timing,
    // after 20 seconds.
    auto file_shows = [&](const std::string& text, size_t count) {
        for (int waited = 0; waited < 20000; waited += 10) {
            std::string now = read_file(out);
            size_t n = 0;
            for (size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1))
                ++n;
            if (n >= count) return true;
            usleep(10000);
        }
        return false;
    };
    s.type("2Fnsample6\tb\t\r");
    ASSERT_TRUE(file_shows(EDIT_MENU, 1)) << read_file(out);
    s.type("\x1b");
    ASSERT_TRUE(file_shows(SOURCE_MENU, 2)) << read_file(out);
    s.type("\x1b");
    ASSERT_TRUE(file_shows(SIZE_MENU, 2)) << read_file(out);
    s.type("\x1b");
    EXPECT_EQ(s.finish(), 0);
    RunResult piped = run_drivetab("2Fnsample64.bin\r\x1b\x1b\x1b", dir_);
    EXPECT_EQ(read_file(out), piped.output);
    EXPECT_TRUE(s.settings_restored());
}

}  // namespace
