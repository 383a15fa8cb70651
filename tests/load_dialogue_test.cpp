// Every message of loading, through the built program: missing, short,
// unreadable and invalid files, and the resident ROM where /dev/mem is absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "run_program.h"

namespace {

const std::string WHOLE_64 = "\n    Enter ROM Image (64KB) Filename: ";
const std::string WHOLE_32 = "\n    Enter ROM Image (32KB) Filename: ";
const std::string EVEN_32 = "\n    Enter Even-ROM Image (32KB) Filename: ";
const std::string ODD_32 = "\n    Enter Odd-ROM Image (32KB) Filename: ";

// Keys after the size choice, and the text after the size menu's echo;
// every case ends by leaving the source and size menus with Esc.
struct LoadCase {
    const char* name;
    std::string size_key;
    std::string keys;
    std::string output;
};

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

const std::string AFTER_LOAD_FAILURE = SOURCE_MENU + SIZE_MENU;

const LoadCase CASES[] = {
    {"Missing", "2", "Fnnothere.bin\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 + "nothere.bin\n\a? 'nothere.bin' Not Found\n"},
    {"Directory", "2", "Fnfolder\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 + "folder\n\a? 'folder' Not Found\n"},
    {"ShortByOneByte", "2", "Fnshort.bin\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 + "short.bin\n\a? File 'short.bin' Too Short\n"},
    {"Empty", "1", "Fnempty.bin\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_32 + "empty.bin\n\a? File 'empty.bin' Too Short\n"},
    {"NotAnAt", "2", "Fnnot_at.bin\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 +
         "not_at.bin\n\a? Not an IBM PC/AT or Compatible BIOS\n"},
    {"BadChecksum", "2", "Fnbad_sum.bin\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 + "bad_sum.bin\n\a? ROM Image Checksum Error (0xa)\n"},
    {"ReadError", "2", "Fn/proc/self/mem\r",
     "F" + SPLIT_QUESTION + "n" + WHOLE_64 + "/proc/self/mem\n\a? '/proc/self/mem' Read Error\n"},
    {"SixtyFourKAsThirtyTwoKFailsTheSum", "1", "Fnsample64.bin\r",
     // The first 32 KB of a 64 KB file is not the top half of the image.
     "F" + SPLIT_QUESTION + "n" + WHOLE_32 +
         "sample64.bin\n\a? Not an IBM PC/AT or Compatible BIOS\n"},
    {"EvenMissing", "2", "Fynothere.even\r",
     "F" + SPLIT_QUESTION + "y" + EVEN_32 + "nothere.even\n\a? 'nothere.even' Not Found\n"},
    {"OddTooShort", "2", "Fysample64.even\rshort.odd\r",
     "F" + SPLIT_QUESTION + "y" + EVEN_32 + "sample64.even" + ODD_32 +
         "short.odd\n\a? File 'short.odd' Too Short\n"},
};

TEST_P(LoadDialogue, MessageThenBackToSourceMenu) {
    const LoadCase& c = GetParam();
    RunResult r = run_drivetab(c.size_key + c.keys + "\x1b\x1b", dir_);
    EXPECT_EQ(r.output, BANNER + SIZE_MENU + c.size_key + SOURCE_MENU + c.output + AFTER_LOAD_FAILURE);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Files that load: the edit menu appears.
TEST_F(LoadDialogue, LongerFileAndReadOnlyFileLoad) {
    for (const char* name : {"long.bin", "readonly.bin"}) {
        RunResult r = run_drivetab(std::string("2Fn") + name + "\r\x1b\x1b\x1b", dir_);
        EXPECT_EQ(r.output, BANNER + SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + "n" +
                                WHOLE_64 + name + EDIT_MENU + SOURCE_MENU + SIZE_MENU)
            << name;
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(LoadDialogue, FailedLoadThenGoodLoadReachesEditMenu) {
    RunResult r = run_drivetab("2Fnnothere\rFnsample64.bin\r\x1b\x1b\x1b", dir_);
    EXPECT_EQ(r.output, BANNER + SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + "n" +
                            WHOLE_64 + "nothere\n\a? 'nothere' Not Found\n" + SOURCE_MENU + "F" +
                            SPLIT_QUESTION + "n" + WHOLE_64 + "sample64.bin" + EDIT_MENU +
                            SOURCE_MENU + SIZE_MENU);
}

TEST_F(LoadDialogue, BackspaceInFileNameThroughAPipe) {
    RunResult r = run_drivetab("2Fnsample64.binx\b\r\x1b\x1b\x1b", dir_);
    EXPECT_EQ(r.output, BANNER + SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + "n" +
                            WHOLE_64 + "sample64.binx\b \b" + EDIT_MENU + SOURCE_MENU + SIZE_MENU);
}

// A name starting "~/" is looked for in the home folder, "~user/" in that
// user's, and an unknown user's name is a plain name; messages show the
// name as typed.
TEST_F(LoadDialogue, TildeNames) {
    std::string home_name = through_home(dir_ + "/sample64.bin");
    if (home_name.empty()) {
        if (running_in_ci()) FAIL() << "no home folder";
        GTEST_SKIP() << "the user's home folder does not exist";
    }
    mkdir((dir_ + "/~nosuchuser-drivetab").c_str(), 0755);
    write_file(dir_ + "/~nosuchuser-drivetab/at.bin", read_file(dir_ + "/sample64.bin"));
    const std::string missing = "~/no-such-file-drivetab.bin";
    const std::string unknown_user = "~nosuchuser-drivetab/at.bin";
    RunResult r = run_drivetab("2Fn" + missing + "\rFn" + home_name + "\r\x1b" "Fn" +
                                   unknown_user + "\r\x1b\x1b\x1b",
                               dir_);
    EXPECT_EQ(r.output, BANNER + SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + "n" +
                            WHOLE_64 + missing + "\n\a? '" + missing + "' Not Found\n" +
                            SOURCE_MENU + "F" + SPLIT_QUESTION + "n" + WHOLE_64 + home_name +
                            EDIT_MENU + SOURCE_MENU + "F" + SPLIT_QUESTION + "n" + WHOLE_64 +
                            unknown_user + EDIT_MENU + SOURCE_MENU + SIZE_MENU);
}

// Without /dev/mem (containers, locked-down kernels), or without the right
// to read it, the resident ROM cannot be read; the Insert key's scan code
// 52h reads as R. Where /dev/mem exists, the program runs as a user who
// may not read it.
TEST_F(LoadDialogue, ResidentRomNotReadable) {
    bool present = access("/dev/mem", F_OK) == 0;
    if (present && geteuid() != 0 && access("/dev/mem", R_OK) == 0) {
        if (running_in_ci()) FAIL() << "this user may read /dev/mem";
        GTEST_SKIP() << "this user may read /dev/mem";
    }
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const std::string message = std::string("\n\a? Resident ROM Not Readable (") +
                                (present ? "Permission denied" : "No such file or directory") +
                                ")\n";
    RunResult r = run_drivetab("2R" + std::string("\0R", 2) + "\x1b\x1b", dir_, present);
    EXPECT_EQ(r.output, BANNER + SIZE_MENU + "2" + SOURCE_MENU + "R" + message + SOURCE_MENU +
                            SOURCE_MENU + "R" + message + SOURCE_MENU + SIZE_MENU);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
