/*
 * Shows all four ranges in one scripted run, then checks that the image is unchanged and that each
 * of the 63 types got a row.
 */
#include "table/listing.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_console.h"
#include "table/disk_type_entry.h"
#include "test_image.h"

namespace {

TEST(Listing, EveryRangeLeavesTheImageAlone) {
    TestImage t;
    // A varied pattern, so that a byte overwritten with zero or a neighbour's value shows.
    for (int o = 0; o < 0x10000; ++o) t.at(o) = static_cast<uint8_t>(o * 7 + 3);
    std::string output;
    int status = scripted_console_run(
        "1234\r", [](void* p) { show_table(static_cast<TestImage*>(p)->image); }, &t, &output);
    EXPECT_EQ(status, -1);
    for (int o = 0; o < 0x10000; ++o) ASSERT_EQ(t.at(o), static_cast<uint8_t>(o * 7 + 3)) << o;
    // 16 + 16 + 15 + 16 rows, each starting with a tab after its line feed.
    size_t rows = 0;
    // The heading lines have no space after the tab, so only rows match.
    for (size_t at = output.find("\n\t "); at != std::string::npos;
         at = output.find("\n\t ", at + 1))
        ++rows;
    EXPECT_EQ(rows, 63u);
}

}  // namespace
