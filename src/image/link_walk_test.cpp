/*
 * Builds small trees of folders and symbolic links and checks where walk_links ends up. Each test
 * starts with real/rom.bin and an empty links folder, and adds the links it needs. The walk
 * answers with a folder descriptor and a name, not a path, so the folder is compared by inode. A
 * walk that succeeds leaves that descriptor open and the test closes it; a failed one must leave
 * -1.
 */
#include "image/link_walk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_bytes.h"
#include "temp_dir.h"

namespace {

class LinkWalkTest : public InTempDir<> {
protected:
    void SetUp() override {
        // The base class goes first, as everything below is made under path().
        InTempDir<>::SetUp();
        ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(path("links").c_str(), 0755), 0);
        ASSERT_TRUE(write_file(path("real/rom.bin"), "old"));
    }

    static ino_t inode_of(const std::string& file) {
        // stat follows links, so for the name of a link this is the inode of the file it leads to.
        // Inode numbers alone are enough to compare, since the folders and files all lie in one
        // temporary tree.
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
        return info.st_ino;
    }

    // The walk's folder, as an inode to compare with.
    static ino_t folder_of(const LinkWalk& walk) {
        struct stat info {};
        // fstat works on a descriptor opened with O_PATH, though reading through it would not.
        EXPECT_EQ(fstat(walk.dir_fd, &info), 0);
        return info.st_ino;
    }
};

struct Landing {
    const char* name;
    const char* link;    // links/a's text, or nullptr for no link
    const char* walked;  // what is walked, under the test's folder
    const char* folder;  // where the walk lands, under the test's folder
    const char* base;
    bool exists;
};

// Relative links are relative to the folder holding them; the last link
// may point at a name that does not exist yet.
const Landing LANDINGS[] = {
    {"PlainFile", nullptr, "real/rom.bin", "real", "rom.bin", true},
    {"NewNameInAFolder", nullptr, "real/new.bin", "real", "new.bin", false},
    {"RelativeLink", "../real/rom.bin", "links/a", "real", "rom.bin", true},
    {"LinkInTheSameFolder", "b", "links/a", "links", "b", false},
    {"DanglingLink", "../real/made.bin", "links/a", "real", "made.bin", false},
    {"LinkToAFolderThenAName", nullptr, "links/../real/rom.bin", "real", "rom.bin", true},
};

void PrintTo(const Landing& c, std::ostream* os) { *os << c.name; }

class Landings : public LinkWalkTest, public ::testing::WithParamInterface<Landing> {};

// For RelativeLink the walk opens links, finds that a is a link, opens ../real from there and
// stops at rom.bin. For LinkInTheSameFolder the text b has no slash, so the folder stays links,
// and b is missing, which is still a success.
TEST_P(Landings, FolderAndNameWhereTheFileLies) {
    const Landing& c = GetParam();
    if (c.link != nullptr) {
        ASSERT_EQ(symlink(c.link, path("links/a").c_str()), 0);
    }
    LinkWalk walk{};
    ASSERT_EQ(walk_links(path(c.walked).c_str(), &walk), 0);
    ASSERT_GE(walk.dir_fd, 0);
    EXPECT_EQ(folder_of(walk), inode_of(path(c.folder)));
    EXPECT_STREQ(walk.base, c.base);
    EXPECT_EQ(walk.exists, c.exists);
    EXPECT_FALSE(walk.through_proc);
    // info describes the file only when there is one; for a missing name there is nothing to
    // compare.
    if (c.exists) {
        EXPECT_EQ(walk.info.st_ino, inode_of(path(c.walked)));
    }
    close(walk.dir_fd);
}

INSTANTIATE_TEST_SUITE_P(Table, Landings, ::testing::ValuesIn(LANDINGS),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(LinkWalkTest, AbsoluteLinksInAChainAreFollowed) {
    // A link may be made before its target exists, so a can point at b one line ahead of b.
    ASSERT_EQ(symlink(path("links/b").c_str(), path("links/a").c_str()), 0);
    ASSERT_EQ(symlink(path("real/rom.bin").c_str(), path("links/b").c_str()), 0);
    LinkWalk walk{};
    ASSERT_EQ(walk_links(path("links/a").c_str(), &walk), 0);
    EXPECT_EQ(folder_of(walk), inode_of(path("real")));
    EXPECT_STREQ(walk.base, "rom.bin");
    EXPECT_TRUE(walk.exists);
    close(walk.dir_fd);
}

// Forty links in a row are followed, as the kernel follows them; one more
// is taken for a loop.
TEST_F(LinkWalkTest, FortyLinksInARowAndNoMore) {
    std::string next = "../real/rom.bin";
    // Made from the far end: l41 points at the file, l40 at l41, and so on down to l1. Starting at
    // l2 therefore passes 40 links and starting at l1 passes 41.
    for (int n = 41; n >= 1; --n) {
        std::string name = "l" + std::to_string(n);
        ASSERT_EQ(symlink(next.c_str(), path("links/" + name).c_str()), 0);
        next = name;
    }
    LinkWalk walk{};
    ASSERT_EQ(walk_links(path("links/l2").c_str(), &walk), 0);
    EXPECT_TRUE(walk.exists);
    close(walk.dir_fd);
    // At the last allowed look the walk from l1 still finds a link, l41, so it gives up and closes
    // the folder it holds.
    EXPECT_EQ(walk_links(path("links/l1").c_str(), &walk), 1);
    EXPECT_EQ(walk.dir_fd, -1);
}

TEST_F(LinkWalkTest, NamesThatCannotBeFollowed) {
    ASSERT_EQ(symlink("b", path("links/a").c_str()), 0);
    ASSERT_EQ(symlink("a", path("links/b").c_str()), 0);
    ASSERT_EQ(symlink("../real/", path("links/to_folder").c_str()), 0);
    ASSERT_EQ(symlink("..", path("links/up").c_str()), 0);
    ASSERT_EQ(symlink("../missing/x", path("links/nowhere").c_str()), 0);
    // In order: a loop of two links, links whose text ends in a slash, is ".." or lies in a
    // missing folder, then plain names with the same troubles, the empty name, a path too long as
    // a whole, and a single name one character too long.
    for (const std::string& name :
         {path("links/a"), path("links/to_folder"), path("links/up"), path("links/nowhere"),
          path("missing/rom.bin"), path("real/"), path("real/."), path("real/.."), std::string(),
          path(std::string(PATH_MAX, 'x')), path(std::string(NAME_MAX + 1, 'x'))}) {
        SCOPED_TRACE(name.substr(0, 80));
        LinkWalk walk{};
        // A value the walk must overwrite: were it left alone on an early return, the check below
        // would see 99 and not -1.
        walk.dir_fd = 99;
        EXPECT_EQ(walk_links(name.c_str(), &walk), 1);
        EXPECT_EQ(walk.dir_fd, -1) << "left open";
    }
}

// A descriptor's link in /proc names the open file whatever its text says.
TEST_F(LinkWalkTest, LinkInProcIsMarked) {
    // Kept open until the walk is over, since the entry in /proc exists only as long as the
    // descriptor does.
    int fd = open(path("real/rom.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    LinkWalk walk{};
    ASSERT_EQ(walk_links(("/proc/self/fd/" + std::to_string(fd)).c_str(), &walk), 0);
    EXPECT_TRUE(walk.through_proc);
    EXPECT_TRUE(walk.exists);
    // The walk still follows the link's text, here the file's own path, so the name and the folder
    // are filled in as well as the mark.
    EXPECT_STREQ(walk.base, "rom.bin");
    close(walk.dir_fd);
    close(fd);
}

}  // namespace
