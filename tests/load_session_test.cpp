// Every message of loading, through the built program: missing, short,
// unreadable and invalid files, and the resident ROM where /dev/mem is absent.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "dialogue_steps.h"
#include "run_program.h"

namespace {

// A whole session: every case ends by leaving the source and size menus
// with Esc.
struct LoadCase {
    const char* name;
    Steps steps;
};

LoadCase row(const char* name, const Steps& steps) { return {name, steps + QUIT_FROM_SOURCE}; }

// A whole file of a kb image named at the start (the split question
// answered n) and refused with message.
Steps refused_whole(int kb, const std::string& name, const std::string& message) {
    return size_choice(kb) + from_file("n") + whole_name(kb, name) + load_refused(message);
}

class LoadDialogue : public InScratchDir<::testing::TestWithParam<LoadCase>> {
protected:
    void SetUp() override {
        InScratchDir::SetUp();
        std::string image64 = read_file(dir_ + "/sample64.bin");
        write_file(dir_ + "/short.bin", image64.substr(0, 65535));
        write_file(dir_ + "/long.bin", image64 + std::string(70000 - 65536, '\x55'));
        write_file(dir_ + "/empty.bin", "");
        std::string not_at = image64;
        not_at[0xFFFE] = '\xFD';
        not_at[0xFFFF] = static_cast<char>(not_at[0xFFFF] - 1);  // sum still zero
        write_file(dir_ + "/not_at.bin", not_at);
        std::string bad_sum = image64;
        bad_sum[0x100] = '\x0A';
        write_file(dir_ + "/bad_sum.bin", bad_sum);
        write_file(dir_ + "/readonly.bin", image64);
        chmod((dir_ + "/readonly.bin").c_str(), 0444);
        mkdir((dir_ + "/folder").c_str(), 0755);
        std::string even = read_file(dir_ + "/sample64.even");
        write_file(dir_ + "/short.odd", even.substr(0, 1024 * 20 + 100));
    }
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase CASES[] = {
    row("Missing", refused_whole(64, "nothere.bin", named(FILE_NOT_FOUND, "nothere.bin"))),
    row("Directory", refused_whole(64, "folder", named(FILE_NOT_FOUND, "folder"))),
    row("ShortByOneByte", refused_whole(64, "short.bin", named(FILE_TOO_SHORT, "short.bin"))),
    row("Empty", refused_whole(32, "empty.bin", named(FILE_TOO_SHORT, "empty.bin"))),
    row("NotAnAt", refused_whole(64, "not_at.bin", NOT_AN_AT)),
    row("BadChecksum", refused_whole(64, "bad_sum.bin", checksum_error(0xa))),
    row("ReadError", refused_whole(64, "/proc/self/mem", named(FILE_READ_ERROR, "/proc/self/mem"))),
    // The first 32 KB of a 64 KB file is not the top half of the image.
    row("SixtyFourKAsThirtyTwoKFailsTheSum", refused_whole(32, "sample64.bin", NOT_AN_AT)),
    // A name is bytes: one in Latin-1 is looked for as typed and echoed
    // byte for byte through a pipe.
    row("Latin1NameMissing",
        refused_whole(64, "b\xEFos2.bin", named(FILE_NOT_FOUND, "b\xEFos2.bin"))),
    // At the length limit (4095 bytes) the bytes of a character cut short
    // are kept as far as they fit, and the one that does not rings; the
    // message names what was kept.
    row("CharacterCutShortAtTheLengthLimit",
        size_choice(64) + from_file("n") +
            Steps{std::string(4094, 'n') + "\xE6\xBC\r",
                  whole_prompt(64) + std::string(4094, 'n') + "\xE6\a"} +
            load_refused(named(FILE_NOT_FOUND, std::string(4094, 'n') + "\xE6"))),
    // An empty name cancels, whatever was typed before: back at the
    // source menu without a message.
    row("NameEmptiedPastTheLimitCancels",
        size_choice(64) + from_file("n") + emptied_past_the_limit(64) + Steps{"", SOURCE_MENU}),
    row("EvenMissing", size_choice(64) + from_file("y") + even_name(64, "nothere.even") +
                           load_refused(named(FILE_NOT_FOUND, "nothere.even"))),
    row("OddTooShort", size_choice(64) + from_file("y") +
                           pair_names(64, "sample64.even", "short.odd") +
                           load_refused(named(FILE_TOO_SHORT, "short.odd"))),
};

TEST_P(LoadDialogue, MessageThenBackToSourceMenu) {
    const LoadCase& c = GetParam();
    RunResult r = run_drivetab(c.steps.keys, dir_);
    EXPECT_EQ(r.output, BANNER + c.steps.output);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Files that load: the edit menu appears.
TEST_F(LoadDialogue, LongerFileAndReadOnlyFileLoad) {
    for (const char* name : {"long.bin", "readonly.bin"}) {
        Steps session = size_choice(64) + load_whole(64, name, "n") + QUIT_FROM_EDIT;
        RunResult r = run_drivetab(session.keys, dir_);
        EXPECT_EQ(r.output, BANNER + session.output) << name;
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(LoadDialogue, FailedLoadThenGoodLoadReachesEditMenu) {
    Steps session = refused_whole(64, "nothere", named(FILE_NOT_FOUND, "nothere")) +
                    load_whole(64, "sample64.bin", "n") + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
}

TEST_F(LoadDialogue, BackspaceInFileNameThroughAPipe) {
    Steps session = size_choice(64) + from_file("n") +
                    Steps{"sample64.binx\b\r", whole_prompt(64) + "sample64.binx\b \b"} +
                    AT_EDIT_MENU + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
}

// Through a pipe Tab completes nothing and is not echoed: a name that
// Tab would complete is looked for as typed, with the keys after it.
TEST_F(LoadDialogue, TabThroughAPipeAddsNothing) {
    Steps session = size_choice(64) + from_file("n") +
                    Steps{"sample64.b\tin\r", whole_prompt(64) + "sample64.bin"} + AT_EDIT_MENU +
                    QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
}

// A name starting "~/" is looked for in the home folder, "~user/" in that
// user's, and an unknown user's name is a plain name; messages show the
// name as typed.
TEST_F(LoadDialogue, TildeNames) {
    std::string home_name = through_home(dir_ + "/sample64.bin");
    if (home_name.empty()) SKIP_OR_FAIL_IN_CI("the user's home folder does not exist");
    mkdir((dir_ + "/~nosuchuser-drivetab").c_str(), 0755);
    write_file(dir_ + "/~nosuchuser-drivetab/at.bin", read_file(dir_ + "/sample64.bin"));
    const std::string missing = "~/no-such-file-drivetab.bin";
    const std::string unknown_user = "~nosuchuser-drivetab/at.bin";
    Steps session = refused_whole(64, missing, named(FILE_NOT_FOUND, missing)) +
                    load_whole(64, home_name, "n") + TO_SOURCE_MENU +
                    load_whole(64, unknown_user, "n") + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
}

// A file whose name is not UTF-8 (Latin-1 "bïos.bin") loads.
TEST_F(LoadDialogue, Latin1NamedFileLoads) {
    write_file(dir_ + "/b\xEFos.bin", read_file(dir_ + "/sample64.bin"));
    Steps session = start_with(64, "b\xEFos.bin") + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_EQ(r.status, 0);
}

// A message names a missing file as it was typed, "~" or not, for a user
// with a home folder and for one without (the unprivileged user's is
// /nonexistent), so no run skips it.
TEST_F(LoadDialogue, MissingFileNamedAsTyped) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const std::string names[] = {"~/no-such-file-drivetab.bin", "~nosuchuser-drivetab/x.bin",
                                 "xroot/a~", "~" + std::string(256, 'u') + "/x", "a\xEF\xB8.bin"};
    Steps session = size_choice(64);
    for (const std::string& name : names)
        session = session + from_file("n") + whole_name(64, name) +
                  load_refused(named(FILE_NOT_FOUND, name));
    session = session + QUIT_FROM_SOURCE;
    for (bool unprivileged : {false, true}) {
        RunResult r = run_drivetab(session.keys, dir_, unprivileged);
        EXPECT_EQ(r.output, BANNER + session.output) << (unprivileged ? "unprivileged" : "");
        EXPECT_EQ(r.status, 0);
    }
}

// Without /dev/mem (containers, locked-down kernels), or without the right
// to read it, the resident ROM cannot be read; the Insert key's scan code
// 52h reads as R. Where /dev/mem exists, the program runs as a user who
// may not read it.
TEST_F(LoadDialogue, ResidentRomNotReadable) {
    bool present = access("/dev/mem", F_OK) == 0;
    if (present && geteuid() != 0 && access("/dev/mem", R_OK) == 0)
        SKIP_OR_FAIL_IN_CI("this user may read /dev/mem");
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const Steps refused =
        Steps{"R", "R"} +
        load_refused(
            named(ROM_NOT_READABLE, present ? "Permission denied" : "No such file or directory"));
    const Steps extended_key = {std::string("\0", 1), SOURCE_MENU};
    Steps session = size_choice(64) + refused + extended_key + refused + QUIT_FROM_SOURCE;
    RunResult r = run_drivetab(session.keys, dir_, present);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
