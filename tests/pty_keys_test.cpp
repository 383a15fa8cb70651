// Keys on a pseudo-terminal this test drives itself, sent byte by byte with
// pauses between them, as a slow link or a busy machine delivers them: the
// bytes of a cursor key that arrive apart are still one key, and Esc with
// nothing after it is Esc, also when two come in one write. Also Tab with
// the output going to a file.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "pty_session.h"
#include "run_program.h"

namespace {

constexpr int GAP_MS = 10;  // between the bytes of one key
// Above this the pause was the machine's, not the test's, and the run
// proves nothing about a 10 ms pause: it is made again.
constexpr int GAP_TOO_LONG_MS = 30;
constexpr int ATTEMPTS = 5;

long long now_ms() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Types one byte at a time, GAP_MS apart; the longest pause there was.
long long type_apart(PtySession& s, const std::string& bytes) {
    long long longest = 0;
    long long last = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            usleep(GAP_MS * 1000);
            long long gap = now_ms() - last;
            if (gap > longest) longest = gap;
        }
        s.type(bytes.substr(i, 1));
        last = now_ms();
    }
    return longest;
}

class PtyKeys : public InScratchDir<> {
protected:
    // Starts the program and opens the 64 KB file name prompt.
    bool open_name_prompt(PtySession& s) {
        if (!s.start(dir_) || !s.show_until("BIOS Size:")) return false;
        s.type("2");
        if (!s.show_until("Source of BIOS Image:")) return false;
        s.type("F");
        if (!s.show_until("[y/n] ?")) return false;
        s.type("n");
        return s.show_until("Filename:");
    }
};

// Up is Esc [ A; 00h then 48h reaches the name prompt, which keeps the H.
TEST_F(PtyKeys, UpWithItsBytesApartIsOneKey) {
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        PtySession s;
        ASSERT_TRUE(open_name_prompt(s)) << s.shown();
        long long gap = type_apart(s, "\x1b[A");
        s.type("x\r");
        ASSERT_TRUE(s.show_until("Not Found")) << s.shown();
        if (gap > GAP_TOO_LONG_MS && attempt < ATTEMPTS) continue;
        EXPECT_NE(s.shown().find("? 'Hx' Not Found"), std::string::npos)
            << "bytes up to " << gap << " ms apart:\n"
            << s.shown();
        s.type("\x03");
        EXPECT_EQ(s.finish(), 255);
        return;
    }
}

// Esc alone cancels the name prompt, then leaves the source and size menus.
TEST_F(PtyKeys, EscAloneIsEsc) {
    PtySession s;
    ASSERT_TRUE(open_name_prompt(s)) << s.shown();
    s.type("\x1b");
    ASSERT_TRUE(s.show_until("Source of BIOS Image:", 2)) << s.shown();
    s.type("\x1b");
    ASSERT_TRUE(s.show_until("BIOS Size:", 2)) << s.shown();
    s.type("\x1b");
    EXPECT_EQ(s.finish(), 0) << s.shown();
    EXPECT_EQ(s.shown().find("Not Found"), std::string::npos) << s.shown();
}

// Two Escs in one read with nothing after them are two Escs, not Alt with
// a key: the name is cancelled and the source menu left.
TEST_F(PtyKeys, EscEscInOneWriteIsTwoEscs) {
    PtySession s;
    ASSERT_TRUE(open_name_prompt(s)) << s.shown();
    s.type("\x1b\x1b");
    ASSERT_TRUE(s.show_until("BIOS Size:", 2)) << s.shown();
    s.type("\x1b");
    EXPECT_EQ(s.finish(), 0) << s.shown();
}

// Standard input a terminal, standard output a file: Tab completes all the
// same, and the file receives the dialogue byte for byte as a pipe does,
// with no line ended for a shell's prompt.
TEST_F(PtyKeys, TabCompletesWithTheOutputInAFile) {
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
