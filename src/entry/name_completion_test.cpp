/*
 * Runs tables of cases through the completion functions and compares whole results. One suite
 * filters a fixed folder with find_matches, hands the matches to completion_addition, and checks
 * both the completed name and the list. The other lays matches out with completion_columns, whose
 * writers append to one shared string that is compared with the expected rows. That string must be
 * emptied before a layout is written.
 */
#include "entry/name_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shown_name.h"

namespace {

using Names = std::vector<std::string>;

// Kept unsorted, so the expected lists also prove the sorting. The two names with C3h differ only
// in that character's second byte, AFh or 8Fh: they agree on "b\xC3", yet completion must stop at
// "b".
const std::vector<ListedName> FOLDER = {
    {".", true},
    {"..", true},
    {".profile", false},
    {"sample64.bin", false},
    {"sample64.even", false},
    {"sample32.bin", false},
    {"roms", true},
    {"readme", false},
    {"my bios.bin", false},
    {"b\xC3\xAFos.bin", false},
    {"b\xC3\x8Fos.bin", false},
    {"notes", true},
    {"notes.txt", false},
};

struct Case {
    // Becomes part of the test's name, so GoogleTest needs it unique within its table and made of
    // letters, digits or underscores.
    const char* name;
    std::string typed;
    std::string completed;
    // In order of the bare names, with '/' added afterwards: "notes/" precedes "notes.txt" because
    // "notes" is the shorter, although '/' sorts after '.'.
    Names matches;
};

// clang-format off
const Case COMPLETION_CASES[] = {
    {"UniqueFile", "rea", "readme", {"readme"}},
    {"UniqueFolderGetsSlash", "ro", "roms/", {"roms/"}},
    {"CommonPrefix", "s", "sample", {"sample32.bin", "sample64.bin", "sample64.even"}},
    {"CommonPrefixOfTheRest", "sample6", "sample64.", {"sample64.bin", "sample64.even"}},
    {"NoMatch", "x", "x", {}},
    {"CompleteAlready", "readme", "readme", {"readme"}},
    {"FolderAndFileShareTheName", "no", "notes", {"notes/", "notes.txt"}},
    {"NameWithSpaces", "my", "my bios.bin", {"my bios.bin"}},
    {"PrefixStopsBeforeACharacterCutShort", "b", "b", {"b\xC3\x8Fos.bin", "b\xC3\xAFos.bin"}},
    {"WithinACharacter", "b\xC3", "b\xC3", {"b\xC3\x8Fos.bin", "b\xC3\xAFos.bin"}},
    {"UnicodeName", "b\xC3\xAF", "b\xC3\xAFos.bin", {"b\xC3\xAFos.bin"}},
    {"DotFilesOnlyForADot", ".", ".", {"./", "../", ".profile"}},
    {"DotFileUnique", ".p", ".profile", {".profile"}},
    {"PathKeptBeforeThePart", "~/roms/rea", "~/roms/readme", {"readme"}},
    {"EmptyPartListsAllButDotFiles", "roms/", "roms/",
     {"b\xC3\x8Fos.bin", "b\xC3\xAFos.bin", "my bios.bin", "notes/", "notes.txt", "readme",
      "roms/", "sample32.bin", "sample64.bin", "sample64.even"}},
};
// clang-format on

class Completion : public ::testing::TestWithParam<Case> {};

// A match as the list shows it: a folder with its '/'.
std::string shown(const ListedName* entry) {
    return std::string(entry->name) + (entry->folder ? "/" : "");
}

TEST_P(Completion, CompletedNameAndMatches) {
    const Case& c = GetParam();
    // Room for the whole folder, since find_matches may write up to count entries.
    std::vector<ListedName> matches(FOLDER.size());
    int count = find_matches(c.typed.data(), c.typed.size(), FOLDER.data(),
                             static_cast<int>(FOLDER.size()), matches.data());
    char added[COMPLETION_ADDED_ROOM];
    size_t n = completion_addition(c.typed.data(), c.typed.size(), matches.data(), count, added);
    // For "sample6" the matches agree on "4.", giving "sample64.". The string is built from n
    // bytes, so no terminating zero is relied on.
    EXPECT_EQ(c.typed + std::string(added, n), c.completed);
    Names got;
    for (int i = 0; i < count; ++i) got.push_back(shown(&matches[static_cast<size_t>(i)]));
    EXPECT_EQ(got, c.matches);

    // The same with the listing filtered where it lies, as a folder's is.
    std::vector<ListedName> listing = FOLDER;
    // Input and output are the same array, so a copy of FOLDER is used up; afterwards only the
    // first in_place entries count.
    int in_place = find_matches(c.typed.data(), c.typed.size(), listing.data(),
                                static_cast<int>(listing.size()), listing.data());
    Names got_in_place;
    for (int i = 0; i < in_place; ++i)
        got_in_place.push_back(shown(&listing[static_cast<size_t>(i)]));
    EXPECT_EQ(got_in_place, c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, Completion, ::testing::ValuesIn(COMPLETION_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(CompletionPartStart, AfterTheLastSlash) {
    EXPECT_EQ(completion_part_start("bios", 4), 0u);
    EXPECT_EQ(completion_part_start("roms/bi", 7), 5u);
    // A trailing slash gives the full length: the part to complete is empty.
    EXPECT_EQ(completion_part_start("/a/b/", 5), 5u);
}

struct LayoutCase {
    const char* name;
    Names matches;
    int width;
    // Without line feeds. Blanks follow a name except in the last column the width allows: at 20,
    // "cc.bin" is padded and "dd.bin" is not.
    Names rows;
};

// The widest name takes 6, so a column is 8 wide. Two columns need 16, and one screen column must
// stay free: width 16 gives one column, 17 gives two, filled as three names and then two.
const Names FIVE = {"aa.bin", "bb.bin", "cc.bin", "dd.bin", "ee"};

// clang-format off
const LayoutCase LAYOUT_CASES[] = {
    {"OneRowPaddedLikeBash", {"a.bin", "b.bin", "c.bin"}, 80, {"a.bin  b.bin  c.bin  "}},
    {"DownTheColumns", FIVE, 20, {"aa.bin  dd.bin", "bb.bin  ee", "cc.bin  "}},
    {"ExactFitLeavesTheLastColumnFree", FIVE, 16,
     {"aa.bin", "bb.bin", "cc.bin", "dd.bin", "ee"}},
    {"OneMoreColumnFits", FIVE, 17, {"aa.bin  dd.bin", "bb.bin  ee", "cc.bin  "}},
    {"NarrowerThanAMatch", {"sample64.bin", "x"}, 4, {"sample64.bin", "x"}},
    {"WideCharactersTakeTwoColumns", {"ab", "\xE6\xBC\xA2\xE5\xAD\x97"}, 80,
     {"ab    \xE6\xBC\xA2\xE5\xAD\x97  "}},
    {"FolderShownWithItsSlash", {"roms/", "a.bin"}, 80, {"roms/  a.bin  "}},
    // An escape sequence in a name is shown inert, and counted as shown.
    {"ControlShownAsAStandIn", {"z\x1B[41mRED", "ab"}, 80, {"z?[41mRED  ab         "}},
    {"ByteThatIsNoCharacter", {"b\xEFos", "x"}, 80, {"b?os  x     "}},
    {"Nothing", {}, 80, {}},
};
// clang-format on

class Columns : public ::testing::TestWithParam<LayoutCase> {};

// Global because completion_columns takes plain function pointers, which cannot carry a captured
// string.
std::string g_written;

void keep(const char* text, size_t length) { g_written.append(text, length); }
// Names as a terminal is sent them.
void keep_shown(const char* name, size_t length) { name_show(name, length, 0, keep); }

TEST_P(Columns, RowsAsBashListsThem) {
    const LayoutCase& c = GetParam();
    // Matches given with a trailing '/' stand for folders.
    std::vector<std::string> names;
    std::vector<ListedName> entries;
    // All names are copied before any c_str() is taken: a later push_back could move the strings
    // and leave the entries' pointers dangling.
    for (const std::string& m : c.matches) names.push_back(m);
    for (std::string& m : names) {
        bool folder = !m.empty() && m.back() == '/';
        // Must come before c_str(), so that the entry holds the bare name and the slash is left to
        // completion_columns.
        if (folder) m.pop_back();
        entries.push_back(ListedName{m.c_str(), folder});
    }
    g_written.clear();
    completion_columns(entries.data(), static_cast<int>(entries.size()), c.width, keep, keep_shown);
    std::string expected;
    // With no rows this stays empty, so an empty list must write nothing, not even a line feed.
    for (const std::string& row : c.rows) expected += row + "\n";
    EXPECT_EQ(g_written, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Columns, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
