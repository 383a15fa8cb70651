#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/scripted_console.h"

namespace {

// The conversions the program's messages use, made as printf makes them.
TEST(ConsolePrintf, ConversionsAsPrintfMakesThem) {
    std::string output;
    scripted_console_call(
        "",
        [] {
            console_printf("[%2d|%-4d|%-3d|%03d|%3d|%04X|%02X|%x|%d]", 7, 306, 4, 11, 17, 0xF000,
                           0xBE, 0xa, -1);
            console_printf("[%lld|%zu|%ld|%u|%c|%%|%5s|%-5s|%.2s|%*d|%-*d]", -2147483645LL - 1,
                           size_t{4096}, 40000L, 65535u, 'K', "ab", "ab", "abc", 3, 5, 3, 5);
        },
        &output);
    EXPECT_EQ(output,
              "[ 7|306 |4  |011| 17|F000|BE|a|-1]"
              "[-2147483646|4096|40000|65535|K|%|   ab|ab   |ab|  5|5  ]");
}

// A %s argument is a file name: on a terminal its controls and the bytes
// that are no character are shown as '?'; through a pipe it is its bytes.
// The program's own text keeps its bell and line feeds.
TEST(ConsolePrintf, NamesShownAsNames) {
    const char* name = "z\x1B[41mRED\xEF";
    for (int width : {0, 80}) {
        std::string output;
        scripted_console_call(
            "", [&] { console_printf("\n\a? File '%s' Too Short\n", name); }, &output, width);
        EXPECT_EQ(output, width == 0 ? "\n\a? File 'z\x1B[41mRED\xEF' Too Short\n"
                                     : "\n\a? File 'z?[41mRED?' Too Short\n");
    }
}

// A message longer than any buffer is written whole, to its line feed.
TEST(ConsolePrintf, LongNameWrittenWhole) {
    const std::string name(4095, 'n');
    std::string output;
    scripted_console_call(
        "", [&] { console_printf("\n\a? '%s' Not Found\n", name.c_str()); }, &output);
    EXPECT_EQ(output, "\n\a? '" + name + "' Not Found\n");
}

}  // namespace
