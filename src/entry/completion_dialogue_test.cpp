// Tab in a name typed at read_line: completion from the folder, the list
// of matches and the question before many, and ~/ names.
#include "entry/completion_dialogue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue_texts.h"
#include "entry/prompt.h"
#include "prerequisites.h"
#include "prompt_outcome.h"
#include "temp_dir.h"

namespace {

// Tab from a terminal, in a scratch folder named by its absolute path
// (dir_, ending in '/').
class ReadLineTab : public InTempDir<> {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        dir_ += "/";
        for (const char* file :
             {"sample64.bin", "sample64.even", "sample32.bin", "my bios.bin", ".hidden",
              "b\xC3\xAFos.bin", "z\x1B[41mRED", "q\xE2\x80\xAEnib.txt"})
            touch(dir_ + file);
        ASSERT_EQ(mkdir((dir_ + "roms").c_str(), 0755), 0);
        touch(dir_ + "roms/bios.bin");
        ASSERT_EQ(symlink("roms", (dir_ + "link").c_str()), 0);
    }
    static void touch(const std::string& path) {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
};

TEST_F(ReadLineTab, CompletesFromTheFolder) {
    struct Case {
        const char* name;
        std::string keys;  // after the folder's path
        std::string line;  // likewise
        std::string echo;
    } cases[] = {
        {"Unique", "my\t\r", "my bios.bin", "my bios.bin"},
        {"CommonPrefix", "s\t\r", "sample", "sample"},
        {"CommonPrefixThenMore", "s\t6\t\r", "sample64.", "sample64."},
        {"FolderGetsItsSlash", "r\tb\t\r", "roms/bios.bin", "roms/bios.bin"},
        {"NoMatchRings", "x\t\r", "x", "x\a"},
        {"SeveralRingOnTheFirstTab", "sample\t\r", "sample", "sample\a"},
        {"DotFilesForADotOnly", ".h\t\r", ".hidden", ".hidden"},
        {"Utf8Name", "b\t\r", "b\xC3\xAFos.bin", "b\xC3\xAFos.bin"},
        {"BackspaceAfterCompletion", "b\t\b\b\b\b\b\b\b\r", "b", "b\xC3\xAFos.bin"},
        {"LinkToAFolderGetsItsSlash", "li\t\r", "link/", "link/"},
        // The name keeps its escape; the terminal is shown it inert, and
        // Backspace erases the control's one column.
        {"ControlShownInert", "z\t\r", "z\x1B[41mRED", "z?[41mRED"},
        {"ControlErasedWhole", "z\t\b\b\b\b\b\b\b\b\r", "z", "z?[41mRED"},
        {"BidiControlShownInert", "q\t\r", "q\xE2\x80\xAEnib.txt", "q?nib.txt"},
        {"BidiControlErasedAlone", "q\t\b\b\b\b\b\b\b\b\r", "q", "q?nib.txt"},
    };
    for (const Case& c : cases) {
        Outcome o = run_line(dir_ + c.keys, 200);
        EXPECT_EQ(o.line, dir_ + c.line) << c.name;
        std::string erased;
        for (size_t i = c.keys.find('\b'); i < c.keys.size() && c.keys[i] == '\b'; ++i)
            erased += "\b \b";
        EXPECT_EQ(o.output, dir_ + c.echo + erased) << c.name;
    }
}

// A second Tab at once lists the matches below the line, then writes the
// prompt and the name again.
TEST_F(ReadLineTab, SecondTabListsTheMatchesAndWritesThePromptAgain) {
    // The first Tab completes as far as the matches agree, the second lists
    // them, and so does a third.
    Outcome o = run_line(dir_ +
                             "sam\t\t\t"
                             "6\r",
                         80, "\n    Enter Name: ");
    EXPECT_EQ(o.line, dir_ + "sample6");
    std::string listed =
        "\nsample32.bin   sample64.bin   sample64.even  \n";  // padded as bash pads
    EXPECT_EQ(o.output, "\n    Enter Name: " + dir_ + "sample" + listed + "    Enter Name: " +
                            dir_ + "sample" + listed + "    Enter Name: " + dir_ + "sample6");
    // Another key between the Tabs: the bell again, no list.
    o = run_line(dir_ + "sample\tx\b\t\r", 80);
    EXPECT_EQ(o.output, dir_ + "sample\ax\b \b\a");
}

// From 100 matches on the second Tab asks first, as bash does; y or Space
// lists them, n, Esc or Backspace writes the prompt again; other keys ring
// the bell.
TEST_F(ReadLineTab, ManyMatchesAskBeforeTheList) {
    ASSERT_EQ(mkdir((dir_ + "many").c_str(), 0755), 0);
    for (int i = 0; i < 100; ++i) touch(dir_ + "many/f" + std::to_string(100 + i));
    const std::string name = dir_ + "many/f1";
    const std::string question = name_prompt(MATCHES_QUESTION, 100);
    const std::string prompt = "\n    Enter Name: ";
    struct Case {
        std::string answer;
        bool listed;
    } cases[] = {{"y", true},  {"Y", true},     {" ", true},  {"n", false},
                 {"N", false}, {"\x1b", false}, {"\b", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("answer " + c.answer);
        Outcome o = run_line(name + "\t\tx" + c.answer + "\r", 80, prompt.c_str());
        EXPECT_EQ(o.line, name);
        size_t asked = o.output.find(question);
        ASSERT_NE(asked, std::string::npos) << o.output;
        EXPECT_EQ(o.output.substr(0, asked), prompt + name + "\a");
        std::string after = o.output.substr(asked + question.size());
        EXPECT_EQ(after.substr(0, 2), "\a\n") << "the bell for x, then a new line";
        std::string again = prompt.substr(1) + name;
        if (c.listed) {
            EXPECT_EQ(after.find("f100"), 2u) << after;
            EXPECT_NE(after.find("f199"), std::string::npos) << after;
            EXPECT_EQ(after.substr(after.size() - again.size() - 1), "\n" + again);
        } else {
            EXPECT_EQ(after, "\a\n" + again);
        }
    }
    // With Ctrl-C there the program ends as at the prompt.
    Outcome o = run_line(name + "\t\t\x03", 80);
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.output, name + "\a" + question + "^C\n");
    // Ninety-nine are listed at once.
    ASSERT_EQ(unlink((dir_ + "many/f199").c_str()), 0);
    o = run_line(name + "\t\t\r", 80);
    EXPECT_EQ(o.output.find("Display all"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("f198"), std::string::npos) << o.output;
}

TEST_F(ReadLineTab, ThroughAPipeTabIsIgnored) {
    Outcome o = run_line(dir_ + "my\t\t\r", 0);
    EXPECT_EQ(o.line, dir_ + "my");
    EXPECT_EQ(o.output, dir_ + "my");
}

// "~/" is the home folder from the password database: from there, up to the
// root and down to the scratch folder.
TEST_F(ReadLineTab, HomeFolderInTheTypedName) {
    std::string typed = through_home(dir_);
    if (typed.empty()) SKIP_OR_FAIL_IN_CI("no home folder for this user");
    Outcome o = run_line(typed + "ro\tbi\t\r", 80);
    EXPECT_EQ(o.line, typed + "roms/bios.bin");
    EXPECT_EQ(o.output, typed + "roms/bios.bin");
}

}  // namespace
