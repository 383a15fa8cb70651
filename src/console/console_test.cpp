// Messages written through console_printf: whole up to the longest a name
// can make them, and a longer one cut with its line feed kept.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/scripted_console.h"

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
    const std::string words = "\n\a? '' Not Found\n";
    std::string name(c.length - words.size(), 'n');
    std::string output;
    scripted_console_call("", [&] { console_printf("\n\a? '%s' Not Found\n", name.c_str()); },
                          &output);
    std::string whole = "\n\a? '" + name + "' Not Found\n";
    ASSERT_EQ(output.size(), c.shown);
    EXPECT_EQ(output.substr(0, c.shown - 1), whole.substr(0, c.shown - 1));
    EXPECT_EQ(output.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ConsolePrintf,
    ::testing::Values(MessageCase{"fits_511", 511, 511}, MessageCase{"whole_512", 512, 512},
                      MessageCase{"whole_513", 513, 513},
                      MessageCase{"longest_name", PATH_MAX - 1 + 17, PATH_MAX - 1 + 17},
                      MessageCase{"longest", CONSOLE_MESSAGE_MAX, CONSOLE_MESSAGE_MAX},
                      MessageCase{"cut", CONSOLE_MESSAGE_MAX + 1000, CONSOLE_MESSAGE_MAX}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
