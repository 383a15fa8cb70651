// Saving through the built program: the questions, the checksum message
// after an edit, cancelled and failing names, and the files written, which
// are read back through the program's own loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sample_image.h"

namespace {

const std::string FORMAT_QUESTION = "\n  Output File Format:  B)inary Image, I)ntel Hex Format  ";

std::string whole_prompt(int kb) {
    return "\n    Enter ROM Image (" + std::to_string(kb) + "KB) Filename: ";
}
std::string even_prompt(int kb) {
    return "\n    Enter Even-ROM Image (" + std::to_string(kb) + "KB) Filename: ";
}
std::string odd_prompt(int kb) {
    return "\n    Enter Odd-ROM Image (" + std::to_string(kb) + "KB) Filename: ";
}

// Keys and output of loading a whole sample, reaching the edit menu.
std::string load_keys(int kb) { return (kb == 64 ? "2FNsample64.bin\r" : "1FNsample32.bin\r"); }
std::string load_output(int kb) {
    return SIZE_MENU + (kb == 64 ? "2" : "1") + SOURCE_MENU + "F" + SPLIT_QUESTION + "N" +
           whole_prompt(kb) + "sample" + std::to_string(kb) + ".bin" + EDIT_MENU;
}

// Leaving the edit menu and loading a saved file again: the edit menu shows
// only when the file is a valid image.
std::string reload_keys(const std::string& name) { return "\x1b" "FN" + name + "\r"; }
std::string reload_output(int kb, const std::string& name) {
    return SOURCE_MENU + "F" + SPLIT_QUESTION + "N" + whole_prompt(kb) + name + EDIT_MENU;
}
std::string reload_split_keys(const std::string& even, const std::string& odd) {
    return "\x1b" "FY" + even + "\r" + odd + "\r";
}
std::string reload_split_output(int kb, const std::string& even, const std::string& odd) {
    return SOURCE_MENU + "F" + SPLIT_QUESTION + "Y" + even_prompt(kb / 2) + even +
           odd_prompt(kb / 2) + odd + EDIT_MENU;
}

const std::string END_KEYS = "\x1b\x1b\x1b";
const std::string END_OUTPUT = SOURCE_MENU + SIZE_MENU;

// A stretch of dialogue: the keys typed and what the program writes for
// them. Stretches joined with + make a whole session.
struct Steps {
    std::string keys;
    std::string output;
    Steps operator+(const Steps& next) const { return {keys + next.keys, output + next.output}; }
};

const Steps END = {END_KEYS, END_OUTPUT};

Steps load(int kb) { return {load_keys(kb), load_output(kb)}; }
Steps reload(int kb, const std::string& name) {
    return {reload_keys(name), reload_output(kb, name)};
}
Steps reload_split(int kb, const std::string& even, const std::string& odd) {
    return {reload_split_keys(even, odd), reload_split_output(kb, even, odd)};
}

// S, the format and the split keys as typed (keys: three of them, echoed
// as typed), up to the first name prompt.
Steps save_questions(const std::string& keys) {
    return {keys, keys.substr(0, 1) + FORMAT_QUESTION + keys.substr(1, 1) + SPLIT_QUESTION +
                      keys.substr(2, 1)};
}
// A save of the whole image under name, back at the edit menu.
Steps save(const std::string& keys, int kb, const std::string& name) {
    return save_questions(keys) + Steps{name + "\r", whole_prompt(kb) + name + EDIT_MENU};
}
// A save as an even/odd pair, back at the edit menu.
Steps save_split(const std::string& keys, int kb, const std::string& even,
                 const std::string& odd) {
    return save_questions(keys) + Steps{even + "\r" + odd + "\r", even_prompt(kb / 2) + even +
                                                                     odd_prompt(kb / 2) + odd +
                                                                     EDIT_MENU};
}

// A name typed at prompt that cannot be opened, back at the edit menu.
Steps refused(const std::string& prompt, const std::string& name) {
    return {name + "\r", prompt + name + "\n\a? '" + name + "' Open Error\n" + EDIT_MENU};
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

SaveCase row(const char* name, const Steps& steps, std::vector<FileCheck> files) {
    return {name, steps.keys, steps.output, std::move(files)};
}

const SaveCase CASES[] = {
    row("Binary64Whole", load(64) + save("SBN", 64, "out.bin") + reload(64, "out.bin") + END,
        {{"out.bin", 65536, "sample64.bin"}}),
    row("Binary64Split",
        load(64) + save_split("SBy", 64, "out.even", "out.odd") +
            reload_split(64, "out.even", "out.odd") + END,
        {{"out.even", 32768, "sample64.even"}, {"out.odd", 32768, "sample64.odd"}}),
    row("Binary32WholeLowerCaseKeys",
        load(32) + save("sbn", 32, "out.bin") + reload(32, "out.bin") + END,
        {{"out.bin", 32768, "sample32.bin"}}),
    row("Binary32Split",
        load(32) + save_split("SBY", 32, "out.even", "out.odd") +
            reload_split(32, "out.even", "out.odd") + END,
        {{"out.even", 16384, "sample32.even"}, {"out.odd", 16384, "sample32.odd"}}),
    row("Hex64WholeLoadsBack", load(64) + save("SIN", 64, "out.hex") + reload(64, "out.hex") + END,
        {{"out.hex", 184346, nullptr}}),
    row("Hex64Split", load(64) + save_split("SiY", 64, "out.e", "out.o") + END,
        {{"out.e", 92186, nullptr}, {"out.o", 92186, nullptr}}),
    row("Hex32Whole", load(32) + save("SIN", 32, "out.hex") + END, {{"out.hex", 92186, nullptr}}),
    row("Hex32Split", load(32) + save_split("SIY", 32, "out.e", "out.o") + END,
        {{"out.e", 46106, nullptr}, {"out.o", 46106, nullptr}}),
    row("Hex32SplitLoadsBack",
        load(32) + save_split("SIY", 32, "out.e", "out.o") + reload_split(32, "out.e", "out.o") +
            END,
        {{"out.e", 46106, nullptr}, {"out.o", 46106, nullptr}}),
    row("FormatAndSplitQuestionsHaveNoEsc",
        load(64) +
            Steps{"SX\x1b" "B\x1bz",
                  "S" + FORMAT_QUESTION + FORMAT_QUESTION + FORMAT_QUESTION + "B" +
                      SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION} +
            Steps{"Nout.bin\r", "N" + whole_prompt(64) + "out.bin" + EDIT_MENU} + END,
        {{"out.bin", 65536, "sample64.bin"}}),
    row("EscAtNameCancels",
        load(64) + save_questions("SBN") + Steps{"out\x1b", whole_prompt(64) + "out" + EDIT_MENU} +
            END,
        {{"out", -1, nullptr}}),
    row("EmptyNameCancels",
        load(32) + save_questions("SIY") + Steps{"\r", even_prompt(16) + EDIT_MENU} + END, {}),
    row("CancelledOddNameKeepsEvenFile",
        load(64) + save_questions("SBY") +
            Steps{"out.even\r\x1b", even_prompt(32) + "out.even" + odd_prompt(32) + EDIT_MENU} +
            END,
        {{"out.even", 32768, "sample64.even"}}),
    row("OpenErrorForMissingDirectory",
        load(64) + save_questions("SBN") + refused(whole_prompt(64), "nodir/out.bin") + END,
        {}),
    // The odd name is not asked after the even file failed: the Esc that
    // would cancel it leaves the edit menu instead.
    row("FailedEvenFileStopsTheSave",
        load(32) + save_questions("SIY") + refused(even_prompt(16), "nodir/e") + END,
        {}),
    row("SameNameTwiceKeepsOnlyTheOddHalf",
        load(64) + save_split("SBY", 64, "x.bin", "x.bin") + END,
        {{"x.bin", 32768, "sample64.odd"}}),
};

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
    if (home_name.empty()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << "no home folder";
        GTEST_SKIP() << "the user's home folder does not exist";
    }
    const std::string missing = "~/no-such-folder-drivetab/out.bin";
    Steps session = load(64) + save_questions("SBN") + refused(whole_prompt(64), missing) +
                    save("SBN", 64, home_name) + END;
    RunResult r = run_drivetab(session.keys, dir_);
    EXPECT_EQ(r.output, BANNER + session.output);
    EXPECT_TRUE(read_file(dir_ + "/out.bin") == read_file(dir_ + "/sample64.bin"));
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// After type 1's cylinders go from 306 to 307 the image sums to 1. The first
// save corrects the checksum byte and is cancelled; the second finds the sum
// zero, says nothing, and writes files that load again.
struct EditCase {
    const char* name;
    int kb;
    const char* source;      // whole image file loaded
    uint8_t check_before;    // its byte at FFFFh
    const char* segment;     // shown in the message
    std::string save_keys;   // after "S" of the second save
    std::string save_output; // from the format question of the second save on
    std::string reload_keys;
    std::string reload_output;
    const char* whole_file;  // the saved whole image, or the two halves below
    const char* even_file;
    const char* odd_file;
};

uint8_t sample_check_byte() {
    static uint8_t image[SAMPLE_IMAGE_SPAN];
    make_sample_image(0, image);
    return image[0xFFFF];
}

const EditCase EDIT_CASES[] = {
    {"SixtyFourK", 64, "sample64.bin", sample_check_byte(), "F000", "BNout.bin\r",
     FORMAT_QUESTION + "B" + SPLIT_QUESTION + "N" + whole_prompt(64) + "out.bin",
     reload_keys("out.bin"), reload_output(64, "out.bin"), "out.bin", nullptr, nullptr},
    {"ThirtyTwoKSplit", 32, "sample32.bin", sample_check_byte(), "F800", "BYout.e\rout.o\r",
     FORMAT_QUESTION + "B" + SPLIT_QUESTION + "Y" + even_prompt(16) + "out.e" + odd_prompt(16) +
         "out.o",
     reload_split_keys("out.e", "out.o"), reload_split_output(32, "out.e", "out.o"), nullptr,
     "out.e", "out.o"},
    {"CheckByteZeroWraps", 64, "zero64.bin", 0x00, "F000", "BNout.bin\r",
     FORMAT_QUESTION + "B" + SPLIT_QUESTION + "N" + whole_prompt(64) + "out.bin",
     reload_keys("out.bin"), reload_output(64, "out.bin"), "out.bin", nullptr, nullptr},
};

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
    const std::string edit_keys = "E1\r307\r\r\r\r\r\r\rn";
    std::string keys = std::string(c.kb == 64 ? "2" : "1") + "FN" + c.source + "\r" + edit_keys +
                       "SBN\x1b" + "S" + c.save_keys + c.reload_keys + END_KEYS;
    RunResult r = run_drivetab(keys, dir_);
    EXPECT_EQ(r.status, 0);

    std::string load = SIZE_MENU + (c.kb == 64 ? "2" : "1") + SOURCE_MENU + "F" + SPLIT_QUESTION +
                       "N" + whole_prompt(c.kb) + c.source + EDIT_MENU + "E";
    ASSERT_EQ(r.output.substr(0, BANNER.size() + load.size()), BANNER + load);
    // The editor's own dialogue lies between; compare from the first save on.
    char message[80];
    std::snprintf(message, sizeof message,
                  "\n  BIOS Checksum Byte (@%s:FFFF) Modified (0x%02X -> 0x%02X)", c.segment,
                  c.check_before, static_cast<uint8_t>(c.check_before - 1));
    std::string saves = EDIT_MENU + "S" + FORMAT_QUESTION + "B" + SPLIT_QUESTION + "N" + message +
                        whole_prompt(c.kb) + EDIT_MENU + "S" + c.save_output + EDIT_MENU +
                        c.reload_output + END_OUTPUT;
    size_t at = r.output.find(EDIT_MENU + "S" + FORMAT_QUESTION);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(at), saves);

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
