// The messages of saving, each from what the image library gives: the
// checksum line, and Open Error and Write Error with the name as typed.
#include "app/save_dialogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "checksum_cases.h"
#include "dialogue_texts.h"
#include "file_bytes.h"
#include "file_size_limit.h"
#include "image/checksum.h"
#include "prerequisites.h"
#include "scripted_console.h"
#include "temp_dir.h"
#include "test_image.h"

namespace {

class ChecksumLine : public ::testing::TestWithParam<CorrectionCase> {};

// The line comes between the split question and the first name prompt,
// where Esc cancels the save with the correction kept.
TEST_P(ChecksumLine, IsSaidBeforeTheNameIsAsked) {
    const CorrectionCase& c = GetParam();
    TestImage t;
    t.at(0xFFFE) = 0xFC;
    t.at(0xFFFF) = c.check_byte;
    int rest = image_checksum(c.first_bank, t.image);
    t.at(0xE401) = static_cast<uint8_t>((c.sum - rest) & 0xFF);
    ASSERT_EQ(image_checksum(c.first_bank, t.image), c.sum);

    int result = -1;
    std::string output;
    EXPECT_EQ(scripted_console_call(
                  "bn\x1b", [&] { result = save_image(c.first_bank, t.image); }, &output),
              -1);
    EXPECT_EQ(result, 1);
    std::string message =
        c.expected == c.check_byte
            ? ""
            : checksum_line(c.first_bank == 0 ? "F000" : "F800", c.check_byte, c.expected);
    EXPECT_EQ(output, FORMAT_QUESTION + "b" + SPLIT_QUESTION + "n" + message +
                          whole_prompt(c.first_bank == 0 ? 64 : 32));
    EXPECT_EQ(image_checksum(c.first_bank, t.image), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChecksumLine, ::testing::ValuesIn(CORRECTION_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

class WriteMessages : public InTempDir<> {
protected:
    Said write(const std::string& name) {
        return said_by(
            [&] { return write_image_file(0, t_.image, FORMAT_BINARY, PART_WHOLE, name.c_str()); });
    }
    TestImage t_;
};

TEST_F(WriteMessages, OpenErrorShowsTheNameAsTyped) {
    const std::string names[] = {path("no/such.bin"), dir_, "~nosuchuser-drivetab/x/y.bin",
                                 "~/" + std::string(PATH_MAX, 'x')};
    for (const std::string& name : names) {
        Said said = write(name);
        EXPECT_EQ(said.status, 1);
        EXPECT_EQ(said.output, named(FILE_OPEN_ERROR, name));
    }
}

TEST_F(WriteMessages, WriteErrorShowsTheNameAsTyped) {
    // A file-size limit below the file's size: nothing can be written.
    Said said{-1, ""};
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.lowered);
        said = write(path("out.bin"));
    }
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.output, named(FILE_WRITE_ERROR, path("out.bin")));
}

// "~/" is the home folder, put in before the file is opened.
TEST_F(WriteMessages, HomeFolderNameIsWritten) {
    std::string typed = through_home(path("out.bin"));
    if (typed.empty()) SKIP_OR_FAIL_IN_CI("the user's home folder does not exist");
    // A single marked byte shows that offsets in a 64 KB binary file equal addresses in the image.
    t_.at(0x1234) = 0x77;
    Said said = write(typed);
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.output, "");
    std::string bytes = read_file(path("out.bin"));
    // The size must hold before the byte at 1234h is indexed, hence ASSERT and not EXPECT.
    ASSERT_EQ(bytes.size(), 65536u);
    EXPECT_EQ(bytes[0x1234], '\x77');
}

}  // namespace
