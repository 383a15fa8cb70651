// Saving through the built program: the questions, the checksum message
// after an edit, cancelled and failing names, and the files written, which
// are read back through the program's own loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "dialogue_steps.h"
#include "run_program.h"
#include "sample_image.h"

namespace {

// Loading a whole sample, at the edit menu.
Steps load(int kb) { return start_with(kb, "sample" + std::to_string(kb) + ".bin"); }

// Leaving the edit menu and loading a saved file again: the edit menu shows
// only when the file is a valid image.
Steps reload(int kb, const std::string& name) { return TO_SOURCE_MENU + load_whole(kb, name); }
Steps reload_split(int kb, const std::string& even, const std::string& odd) {
    return TO_SOURCE_MENU + load_split(kb, even, odd);
}

// S, the format and the split keys as typed (keys: three of them, echoed
// as typed), up to the first name prompt.
Steps save_questions(const std::string& keys) {
    return {keys, keys.substr(0, 1) + FORMAT_QUESTION + keys.substr(1, 1) + SPLIT_QUESTION +
                      keys.substr(2, 1)};
}
// A save of the whole image under name, back at the edit menu.
Steps save(const std::string& keys, int kb, const std::string& name) {
    return save_questions(keys) + whole_name(kb, name) + AT_EDIT_MENU;
}
// A save as an even/odd pair, back at the edit menu.
Steps save_split(const std::string& keys, int kb, const std::string& even, const std::string& odd) {
    return save_questions(keys) + pair_names(kb, even, odd) + AT_EDIT_MENU;
}

// The name just typed cannot be opened: back at the edit menu.
Steps open_error(const std::string& name) {
    return Steps{"", named(FILE_OPEN_ERROR, name)} + AT_EDIT_MENU;
}

struct FileCheck {
    const char* name;
    long size;            // -1: the file must not exist
    const char* same_as;  // a sample file it must equal, or nullptr
};

struct SaveCase {
    const char* name;
    std::string keys;
    std::string output;  // after the banner
    std::vector<FileCheck> files;
};

// A whole session: every case ends by leaving the edit, source and size
// menus with Esc.
SaveCase row(const char* name, const Steps& steps, std::vector<FileCheck> files) {
    Steps session = steps + QUIT_FROM_EDIT;
    return {name, session.keys, session.output, std::move(files)};
}

// clang-format off
const SaveCase CASES[] = {
    row("Binary64Whole", load(64) + save("SBN", 64, "out.bin") + reload(64, "out.bin"),
        {{"out.bin", 65536, "sample64.bin"}}),
    row("Binary64Split",
        load(64) + save_split("SBy", 64, "out.even", "out.odd") +
            reload_split(64, "out.even", "out.odd"),
        {{"out.even", 32768, "sample64.even"}, {"out.odd", 32768, "sample64.odd"}}),
    row("Binary32WholeLowerCaseKeys",
        load(32) + save("sbn", 32, "out.bin") + reload(32, "out.bin"),
        {{"out.bin", 32768, "sample32.bin"}}),
    row("Binary32Split",
        load(32) + save_split("SBY", 32, "out.even", "out.odd") +
            reload_split(32, "out.even", "out.odd"),
        {{"out.even", 16384, "sample32.even"}, {"out.odd", 16384, "sample32.odd"}}),
    row("Hex64WholeLoadsBack", load(64) + save("SIN", 64, "out.hex") + reload(64, "out.hex"),
        {{"out.hex", 184346, nullptr}}),
    row("Hex64Split", load(64) + save_split("SiY", 64, "out.e", "out.o"),
        {{"out.e", 92186, nullptr}, {"out.o", 92186, nullptr}}),
    row("Hex32Whole", load(32) + save("SIN", 32, "out.hex"), {{"out.hex", 92186, nullptr}}),
    row("Hex32Split", load(32) + save_split("SIY", 32, "out.e", "out.o"),
        {{"out.e", 46106, nullptr}, {"out.o", 46106, nullptr}}),
    row("Hex32SplitLoadsBack",
        load(32) + save_split("SIY", 32, "out.e", "out.o") + reload_split(32, "out.e", "out.o"),
        {{"out.e", 46106, nullptr}, {"out.o", 46106, nullptr}}),
    row("FormatAndSplitQuestionsHaveNoEsc",
        load(64) +
            Steps{"SX\x1b" "B\x1bz",
                  "S" + FORMAT_QUESTION + FORMAT_QUESTION + FORMAT_QUESTION + "B" +
                      SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION} +
            Steps{"N", "N"} + whole_name(64, "out.bin") + AT_EDIT_MENU,
        {{"out.bin", 65536, "sample64.bin"}}),
    row("EscAtNameCancels",
        load(64) + save_questions("SBN") + Steps{"out\x1b", whole_prompt(64) + "out"} +
            AT_EDIT_MENU,
        {{"out", -1, nullptr}}),
    row("EmptyNameCancels", load(32) + save_questions("SIY") + even_name(32, "") + AT_EDIT_MENU,
        {}),
    // Whatever was typed before: the bell past the limit is forgotten.
    row("NameEmptiedPastTheLimitCancels",
        load(64) + save_questions("SBN") + emptied_past_the_limit(64) + AT_EDIT_MENU, {}),
    row("CancelledOddNameKeepsEvenFile",
        load(64) + save_questions("SBY") + even_name(64, "out.even") +
            Steps{"\x1b", odd_prompt(64)} + AT_EDIT_MENU,
        {{"out.even", 32768, "sample64.even"}}),
    row("OpenErrorForMissingDirectory",
        load(64) + save_questions("SBN") + whole_name(64, "nodir/out.bin") +
            open_error("nodir/out.bin"),
        {}),
    // The odd name is not asked after the even file failed: the Esc that
    // would cancel it leaves the edit menu instead.
    row("FailedEvenFileStopsTheSave",
        load(32) + save_questions("SIY") + even_name(32, "nodir/e") + open_error("nodir/e"),
        {}),
    row("SameNameTwiceKeepsOnlyTheOddHalf",
        load(64) + save_split("SBY", 64, "x.bin", "x.bin"),
        {{"x.bin", 32768, "sample64.odd"}}),
};
// clang-format on

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveDialogue : public InScratchDir<::testing::TestWithParam<SaveCase>> {};

void expect_files(const std::string& dir, const std::vector<FileCheck>& files) {
    for (const FileCheck& f : files) {
        std::string path = dir + "/" + f.name;
        struct stat info {};
        if (f.size < 0) {
            EXPECT_NE(stat(path.c_str(), &info), 0) << f.name << " should not exist";
            continue;
        }
        ASSERT_EQ(stat(path.c_str(), &info), 0) << f.name;
        EXPECT_EQ(info.st_size, f.size) << f.name;
        if (f.same_as != nullptr) {
            EXPECT_TRUE(read_file(path) == read_file(dir + "/" + f.same_as))
                << f.name << " differs from " << f.same_as;
        }
    }
}

TEST_P(SaveDialogue, OutputAndFilesAreExact) {
    const SaveCase& c = GetParam();
    RunResult r = run_drivetab(c.keys, dir_);
    EXPECT_EQ(r.output, BANNER + c.output);
    EXPECT_EQ(r.status, 0);
    expect_files(dir_, c.files);
}

// A name starting "~/" is written in the home folder; an Open Error shows
// the name as typed.
TEST_F(SaveDialogue, TildeNames) {
    std::string home_name = through_home(dir_ + "/out.bin");
    if (home_name.empty()) SKIP_OR_FAIL_IN_CI("the user's home folder does not exist");
    const std::string missing = "~/no-such-folder-drivetab/out.bin";
    Steps session = load(64) + save_questions("SBN") + whole_name(64, missing) +
                    open_error(missing) + save("SBN", 64, home_name) + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_TRUE(read_file(dir_ + "/out.bin") == read_file(dir_ + "/sample64.bin"));
}

// A byte of the name that is no UTF-8 is kept: "b\xEFos.bin" is written,
// and "bos.bin" beside it is left alone.
TEST_F(SaveDialogue, Latin1NameIsWrittenAsTyped) {
    write_file(dir_ + "/bos.bin", "old");
    Steps session = load(64) + save("SBN", 64, "b\xEFos.bin") + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_TRUE(read_file(dir_ + "/b\xEFos.bin") == read_file(dir_ + "/sample64.bin"));
    EXPECT_EQ(read_file(dir_ + "/bos.bin"), "old");
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// After type 1's cylinders go from 306 to 307 the image sums to 1. The first
// save corrects the checksum byte and is cancelled; the second finds the sum
// zero, says nothing, and writes files that load again.
struct EditCase {
    const char* name;
    int kb;
    const char* source;    // whole image file loaded
    uint8_t check_before;  // its byte at FFFFh
    const char* segment;   // shown in the message
    Steps save;            // the second save
    Steps reload;
    const char* whole_file;  // the saved whole image, or the two halves below
    const char* even_file;
    const char* odd_file;
};

uint8_t sample_check_byte() {
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    make_sample_image(0, image);
    return image[0xFFFF];
}

// clang-format off
const EditCase EDIT_CASES[] = {
    {"SixtyFourK", 64, "sample64.bin", sample_check_byte(), "F000", save("SBN", 64, "out.bin"),
     reload(64, "out.bin"), "out.bin", nullptr, nullptr},
    {"ThirtyTwoKSplit", 32, "sample32.bin", sample_check_byte(), "F800",
     save_split("SBY", 32, "out.e", "out.o"), reload_split(32, "out.e", "out.o"), nullptr,
     "out.e", "out.o"},
    {"CheckByteZeroWraps", 64, "zero64.bin", 0x00, "F000", save("SBN", 64, "out.bin"),
     reload(64, "out.bin"), "out.bin", nullptr, nullptr},
};
// clang-format on

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class SaveAfterEdit : public InScratchDir<::testing::TestWithParam<EditCase>> {
protected:
    void SetUp() override {
        InScratchDir::SetUp();
        // A valid image whose checksum byte is 00h: the sample's check value
        // moves to an unused byte.
        std::string image = read_file(dir_ + "/sample64.bin");
        image[0x8000] = image[0xFFFF];
        image[0xFFFF] = '\0';
        write_file(dir_ + "/zero64.bin", image);
    }
};

TEST_P(SaveAfterEdit, CorrectionIsReportedOnceAndKept) {
    const EditCase& c = GetParam();
    // Type 1's cylinders edited; what the editor writes after the E is left out.
    Steps edit = start_with(c.kb, c.source) + Steps{"E1\r307\r\r\r\r\r\r\rn", "E"};
    std::string message =
        checksum_line(c.segment, c.check_before, static_cast<uint8_t>(c.check_before - 1));
    Steps cancelled_save =
        save_questions("SBN") + Steps{"\x1b", message + whole_prompt(c.kb)} + AT_EDIT_MENU;
    Steps saves = cancelled_save + c.save + c.reload + QUIT_FROM_EDIT;
    RunResult r = run_drivetab(edit.keys + saves.keys, dir_);
    EXPECT_EQ(r.status, 0);

    ASSERT_EQ(r.output.substr(0, BANNER.size() + edit.output.size()), BANNER + edit.output);
    // The editor's own dialogue lies between; compare from the first save on.
    size_t at = r.output.find(EDIT_MENU + "S" + FORMAT_QUESTION);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(at), EDIT_MENU + saves.output);

    // The saved image differs from the loaded one in type 1's cylinders and
    // the checksum byte only.
    std::string before = read_file(dir_ + "/" + c.source);
    std::string after;
    if (c.whole_file != nullptr) {
        after = read_file(dir_ + "/" + c.whole_file);
    } else {
        std::string even = read_file(dir_ + "/" + c.even_file);
        std::string odd = read_file(dir_ + "/" + c.odd_file);
        ASSERT_EQ(even.size(), odd.size());
        for (size_t k = 0; k < even.size(); ++k) {
            after.push_back(even[k]);
            after.push_back(odd[k]);
        }
    }
    ASSERT_EQ(after.size(), before.size());
    size_t base = c.kb == 64 ? 0 : 0x8000;
    std::string expected = before;
    expected[0xE401 - base] = '\x33';
    expected[0xFFFF - base] = static_cast<char>(c.check_before - 1);
    EXPECT_TRUE(after == expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, SaveAfterEdit, ::testing::ValuesIn(EDIT_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
