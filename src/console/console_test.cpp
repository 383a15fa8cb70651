// Messages: the program's text through console_printf, whole up to the
// longest a message can be and cut with its line feed kept past that; names
// in messages written as names.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_console.h"

namespace {

struct MessageCase {
    const char* name;
    size_t length;  // of the whole message
    size_t shown;   // bytes written
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ConsolePrintf : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ConsolePrintf, MessageEndsInItsLineFeed) {
    const MessageCase& c = GetParam();
    const std::string words = "\n\a? () Not Readable\n";
    std::string reason(c.length - words.size(), 'n');
    std::string output;
    scripted_console_call(
        "", [&] { console_printf("\n\a? (%s) Not Readable\n", reason.c_str()); }, &output);
    std::string whole = "\n\a? (" + reason + ") Not Readable\n";
    ASSERT_EQ(output.size(), c.shown);
    EXPECT_EQ(output.substr(0, c.shown - 1), whole.substr(0, c.shown - 1));
    EXPECT_EQ(output.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ConsolePrintf,
    ::testing::Values(MessageCase{"fits_511", 511, 511}, MessageCase{"whole_512", 512, 512},
                      MessageCase{"whole_513", 513, 513},
                      MessageCase{"longest", CONSOLE_MESSAGE_MAX, CONSOLE_MESSAGE_MAX},
                      MessageCase{"cut", CONSOLE_MESSAGE_MAX + 1000, CONSOLE_MESSAGE_MAX}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A name in a message: on a terminal its controls and the bytes that are no
// character are shown as '?'; through a pipe it is its bytes. The program's
// own text keeps its bell and line feeds.
TEST(ConsoleNameMessage, NamesShownAsNames) {
    const char* name = "z\x1B[41mRED\xEF";
    for (int width : {0, 80}) {
        std::string output;
        scripted_console_call(
            "", [&] { console_name_message("\n\a? File '", name, "' Too Short\n"); }, &output,
            width);
        EXPECT_EQ(output, width == 0 ? "\n\a? File 'z\x1B[41mRED\xEF' Too Short\n"
                                     : "\n\a? File 'z?[41mRED?' Too Short\n");
    }
}

// A message naming the longest name, and longer, is written whole.
TEST(ConsoleNameMessage, LongNameWrittenWhole) {
    for (size_t length : {size_t{511}, size_t{PATH_MAX - 1}, size_t{CONSOLE_MESSAGE_MAX + 10}}) {
        const std::string name(length, 'n');
        std::string output;
        scripted_console_call(
            "", [&] { console_name_message("\n\a? '", name.c_str(), "' Not Found\n"); }, &output);
        EXPECT_EQ(output, "\n\a? '" + name + "' Not Found\n");
    }
}

}  // namespace
