#include "console/key_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "file_bytes.h"

namespace {

std::string hex_or_dash(unsigned char code) {
    if (code == NO_CODE) return "-";
    char text[8];
    (void)std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

// The README's table of extended keys is this program's key table.
TEST(KeyTable, ReadmeShowsIt) {
    std::string readme = read_file(DRIVETAB_README);
    ASSERT_FALSE(readme.empty()) << DRIVETAB_README;
    std::string table =
        "| Key | 00h, then | with Shift | with Ctrl | with Alt |\n|---|---|---|---|---|\n";
    for (size_t i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& r = KEY_ROWS[i];
        table += "| " + std::string(r.name) + " | " + hex_or_dash(r.plain) + " | " +
                 hex_or_dash(r.shift) + " | " + hex_or_dash(r.ctrl) + " | " + hex_or_dash(r.alt) +
                 " |\n";
    }
    EXPECT_NE(readme.find(table), std::string::npos) << "README should hold:\n" << table;
}

// The manual page's table of extended keys, in fixed columns between .EX
// and .EE, is the same table.
std::string manual_dash(unsigned char code) { return code == NO_CODE ? "\\-" : hex_or_dash(code); }

// source padded to width columns on the page, where it takes shown_width.
std::string manual_cell(const std::string& source, size_t shown_width, size_t width) {
    std::string cell = source;
    if (shown_width < width) cell.append(width - shown_width, ' ');
    return cell;
}

// A "\-" takes one column on the page and two in its source.
std::string manual_code(unsigned char code, size_t width) {
    return manual_cell(manual_dash(code), hex_or_dash(code).size(), width);
}

TEST(KeyTable, ManualPageShowsIt) {
    std::string page = read_file(DRIVETAB_MANPAGE);
    ASSERT_FALSE(page.empty()) << DRIVETAB_MANPAGE;
    std::string table = ".EX\nKey         00h, then  Shift  Ctrl   Alt\n";
    for (size_t i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& r = KEY_ROWS[i];
        std::string name = r.name;
        std::string row = manual_cell(name, name.size(), 12) + manual_code(r.plain, 11) +
                          manual_code(r.shift, 7) + manual_code(r.ctrl, 7) + manual_dash(r.alt);
        table += row + "\n";
    }
    table += ".EE\n";
    EXPECT_NE(page.find(table), std::string::npos) << "the manual page should hold:\n" << table;
}

}  // namespace
