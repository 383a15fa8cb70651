#include "image/safe_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "file_bytes.h"
#include "no_waits.h"
#include "prerequisites.h"
#include "temp_dir.h"
#include "unprivileged.h"

namespace {

class SafeFileTest : public InTempDir<> {
protected:
    static void put(const std::string& file, const std::string& bytes, mode_t mode) {
        ASSERT_TRUE(write_file(file, bytes)) << file;
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
    }
    static std::string get(const std::string& file) { return read_file(file); }
    static ino_t inode_of(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
        return info.st_ino;
    }
    static mode_t mode_of(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }
    // The names in a directory, so a left-over temporary file shows.
    static std::set<std::string> listing(const std::string& dir) {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }
    // Opens, writes and commits; 0 when all three succeeded.
    static int save(const std::string& name, const std::string& bytes) {
        SafeFile f;
        if (safe_file_open(&f, name.c_str(), no_wait, NO_HOLD) != 0) return 1;
        if (safe_file_write(&f, bytes.data(), bytes.size(), NO_WAITS) != 0) {
            safe_file_abort(&f);
            return 2;
        }
        return safe_file_commit(&f) == 0 ? 0 : 3;
    }

    // save() in a child process that prepare makes ready first. The result
    // of save(), or 100 when the child could not be made ready.
    static int save_in_child(const std::string& name, const std::string& bytes, bool (*prepare)()) {
        pid_t pid = fork();
        if (pid < 0) return 100;
        // _exit ends the child without running the exit handlers or flushing the stdio buffers
        // copied from the test process. The result travels as the exit status, which holds 8 bits;
        // 0 to 3 and 100 all fit.
        if (pid == 0) _exit(prepare() ? save(name, bytes) : 100);
        int status = 0;
        // A child killed by a signal has no exit status, so it too counts as 100 and cannot pass
        // for a result of save().
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 100;
        return WEXITSTATUS(status);
    }

    // save() as an unprivileged user when run as root, since root may write
    // any file.
    int save_unprivileged(const std::string& name, const std::string& bytes) const {
        // The directory is handed to the unprivileged user first. Otherwise a refusal could come
        // from the directory and prove nothing about the file's own mode.
        if (geteuid() == 0 && chown(dir_.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
            return 100;
        return save_in_child(name, bytes, become_unprivileged);
    }

    // save() where files may not grow at all, SIGXFSZ ignored as the
    // program ignores it.
    static int save_with_no_room(const std::string& name, const std::string& bytes) {
        // With its default action SIGXFSZ would kill the child; ignored, the write returns an
        // error that save() can report. The limit is set in the child so that the test process can
        // still write its own files.
        return save_in_child(name, bytes, [] {
            (void)signal(SIGXFSZ, SIG_IGN);
            // A limit of 0 still lets an empty file be created; it is the first byte written that
            // fails.
            struct rlimit none = {0, 0};
            return setrlimit(RLIMIT_FSIZE, &none) == 0;
        });
    }
};

TEST_F(SafeFileTest, NewFileGetsTheUsualPermissions) {
    // Two masks show that the umask in force at the save counts: 022 gives 0644 and 077 gives
    // 0600. The names differ as well, new18 and new63, because to_string prints the masks in
    // decimal, so each pass creates a new file.
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        mode_t saved = umask(mask);
        std::string name = path("new" + std::to_string(mask));
        int result = save(name, "abc");
        // Restored before any assertion can leave the test, or the mask would carry over into
        // later tests.
        umask(saved);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(get(name), "abc");
        EXPECT_EQ(mode_of(name), 0666 & ~mask);
    }
}

// The longest name a folder entry may have is taken; one byte more is not.
TEST_F(SafeFileTest, NewFileNameOfTheLongestLength) {
    std::string longest(NAME_MAX, 'n');
    EXPECT_EQ(save(path(longest), "new"), 0);
    EXPECT_EQ(get(path(longest)), "new");
    EXPECT_EQ(save(path(longest + "n"), "new"), 1);
    EXPECT_EQ(listing(dir_), std::set<std::string>{longest});
}

TEST_F(SafeFileTest, ExistingFileIsReplacedWholeAndKeepsItsPermissions) {
    // The old content is longer than the new, so a tail left behind would show, and 0640 differs
    // from what a umask of 022 gives a new file.
    put(path("rom.bin"), "a much longer old content", 0640);
    ASSERT_EQ(save(path("rom.bin"), "new"), 0);
    EXPECT_EQ(get(path("rom.bin")), "new");
    EXPECT_EQ(mode_of(path("rom.bin")), 0640u);
    EXPECT_EQ(listing(dir_), std::set<std::string>{"rom.bin"});
}

TEST_F(SafeFileTest, AbortKeepsTheOldFileAndLeavesNoTemporary) {
    put(path("rom.bin"), "old", 0644);
    SafeFile f;
    ASSERT_EQ(safe_file_open(&f, path("rom.bin").c_str(), no_wait, NO_HOLD), 0);
    ASSERT_EQ(safe_file_write(&f, "partial", 7, NO_WAITS), 0);
    safe_file_abort(&f);
    EXPECT_EQ(get(path("rom.bin")), "old");
    EXPECT_EQ(listing(dir_), std::set<std::string>{"rom.bin"});
}

TEST_F(SafeFileTest, LinkStaysAndItsTargetIsReplacedInItsOwnDirectory) {
    ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("links").c_str(), 0755), 0);
    // 0604 is an unusual mode, so finding it afterwards means it was taken from the old file.
    put(path("real/rom.bin"), "old", 0604);
    // A relative link, two hops: links/a -> b -> ../real/rom.bin
    ASSERT_EQ(symlink("../real/rom.bin", path("links/b").c_str()), 0);
    ASSERT_EQ(symlink("b", path("links/a").c_str()), 0);
    ASSERT_EQ(save(path("links/a"), "new"), 0);
    char target[256] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink(path("links/a").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "b");
    EXPECT_EQ(get(path("real/rom.bin")), "new");
    EXPECT_EQ(mode_of(path("real/rom.bin")), 0604u);
    EXPECT_EQ(listing(path("real")), std::set<std::string>{"rom.bin"});
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(listing(path("links")), (std::set<std::string>{"a", "b"}));
}

TEST_F(SafeFileTest, DanglingLinkCreatesItsTarget) {
    ASSERT_EQ(symlink("made.bin", path("link").c_str()), 0);
    ASSERT_EQ(save(path("link"), "new"), 0);
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it to the new file and hide whether
    // the link survived.
    ASSERT_EQ(lstat(path("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(get(path("made.bin")), "new");
}

// Each link of a chain is followed from the folder that holds it, however
// many there are, up to the file the last one names.
TEST_F(SafeFileTest, ChainOfDanglingLinksCreatesTheLastTarget) {
    // The path runs link, deep/l1, deep/l2, l3, l4, deep/made.bin. It enters deep, leaves it by
    // "../l3" and enters it again, so resolving any hop from the wrong folder would miss the next
    // one.
    ASSERT_EQ(mkdir(path("deep").c_str(), 0755), 0);
    ASSERT_EQ(symlink("deep/l1", path("link").c_str()), 0);
    ASSERT_EQ(symlink("l2", path("deep/l1").c_str()), 0);
    ASSERT_EQ(symlink("../l3", path("deep/l2").c_str()), 0);
    ASSERT_EQ(symlink("l4", path("l3").c_str()), 0);
    ASSERT_EQ(symlink("deep/made.bin", path("l4").c_str()), 0);
    ASSERT_EQ(save(path("link"), "new"), 0);
    EXPECT_EQ(get(path("deep/made.bin")), "new");
    struct stat info {};
    ASSERT_EQ(lstat(path("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(SafeFileTest, FifoIsWrittenInPlace) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    // The reader must be there before the save, and O_NONBLOCK lets it open without waiting for a
    // writer. Three bytes fit in the pipe, so save() can finish before anything is read.
    int reader = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(save(path("pipe"), "abc"), 0);
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    close(reader);
    EXPECT_STREQ(got, "abc");
    struct stat info {};
    ASSERT_EQ(lstat(path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SafeFileTest, WriteErrorOnAFullDevice) {
    // Root makes its own node of the full device. Anyone else cannot, and a
    // file-size limit of nothing fails the write the same way: the file
    // stays as it was and no temporary is left.
    const std::string full = path("full");
    if (geteuid() != 0) {
        put(full, "old", 0644);
        EXPECT_EQ(save_with_no_room(full, "x"), 2);
        EXPECT_EQ(get(full), "old");
        EXPECT_EQ(listing(dir_), std::set<std::string>{"full"});
        return;
    }
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    int probe = open(full.c_str(), O_WRONLY);
    if (probe < 0)
        SKIP_OR_FAIL_IN_CI("a device node in " + dir_ + " cannot be opened (mounted nodev?)");
    close(probe);
    SafeFile f;
    ASSERT_EQ(safe_file_open(&f, full.c_str(), no_wait, NO_HOLD), 0);
    EXPECT_EQ(f.way, SAFE_STREAM);
    EXPECT_EQ(safe_file_write(&f, "x", 1, NO_WAITS), 1);
    safe_file_abort(&f);
    struct stat info {};
    ASSERT_EQ(stat(full.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(listing(dir_), std::set<std::string>{"full"});
}

TEST_F(SafeFileTest, NamesThatCannotBeOpened) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
    put(path("plain"), "x", 0644);
    // In order: a missing folder, a directory, a link to itself, a plain file used as a folder,
    // and a directory with a trailing slash. Each must fail at the open, hence 1 and not 2 or 3.
    for (const char* name : {"missing/rom.bin", "sub", "loop", "plain/rom.bin", "sub/"}) {
        EXPECT_EQ(save(path(name), "new"), 1) << name;
    }
    EXPECT_EQ(get(path("plain")), "x");
    EXPECT_EQ(listing(path("sub")), std::set<std::string>{});
}

// Even in a folder the user may write.
TEST_F(SafeFileTest, ReadOnlyTargetIsLeftAlone) {
    put(path("rom.bin"), "old", 0444);
    // Renaming over a file needs write permission on the folder only, so a replacement could get
    // past mode 0444. The expected 1 means the refusal comes at the open.
    EXPECT_EQ(save_unprivileged(path("rom.bin"), "new"), 1);
    EXPECT_EQ(get(path("rom.bin")), "old");
    EXPECT_EQ(listing(dir_), std::set<std::string>{"rom.bin"});
}

// A file that a replacement would change for the user is written in place:
// the same inode, shorter contents truncated, nothing left beside it.
TEST_F(SafeFileTest, FilesAReplacementWouldChangeAreWrittenInPlace) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& file, const std::string& dir);
    } cases[] = {
        {"a second link",
         [](const std::string& file, const std::string& dir) {
             ASSERT_EQ(link(file.c_str(), (dir + "/other").c_str()), 0);
         }},
        {"an attribute of its own",
         [](const std::string& file, const std::string&) {
             if (setxattr(file.c_str(), "user.origin", "lab", 3, 0) != 0)
                 SKIP_OR_FAIL_IN_CI("no user attributes on this file system");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = path("rom.bin");
        put(file, "a much longer old content", 0640);
        c.prepare(file, dir_);
        if (IsSkipped()) return;
        std::set<std::string> names = listing(dir_);
        ino_t inode = inode_of(file);
        SafeFile f;
        ASSERT_EQ(safe_file_open(&f, file.c_str(), no_wait, NO_HOLD), 0);
        EXPECT_EQ(f.way, SAFE_IN_PLACE);
        ASSERT_EQ(safe_file_reserve(&f, 3), 0);
        ASSERT_EQ(safe_file_write(&f, "new", 3, NO_WAITS), 0);
        ASSERT_EQ(safe_file_commit(&f), 0);
        EXPECT_EQ(get(file), "new");
        EXPECT_EQ(inode_of(file), inode);
        EXPECT_EQ(mode_of(file), 0640u);
        EXPECT_EQ(listing(dir_), names);
        for (const std::string& name : listing(dir_)) ASSERT_EQ(unlink(path(name).c_str()), 0);
    }
}

TEST_F(SafeFileTest, PlainFileIsReplacedByANewOne) {
    put(path("rom.bin"), "old", 0600);
    ino_t inode = inode_of(path("rom.bin"));
    SafeFile f;
    ASSERT_EQ(safe_file_open(&f, path("rom.bin").c_str(), no_wait, NO_HOLD), 0);
    EXPECT_EQ(f.way, SAFE_REPLACE);
    ASSERT_EQ(safe_file_reserve(&f, 3), 0);
    ASSERT_EQ(safe_file_write(&f, "new", 3, NO_WAITS), 0);
    ASSERT_EQ(safe_file_commit(&f), 0);
    EXPECT_EQ(get(path("rom.bin")), "new");
    EXPECT_NE(inode_of(path("rom.bin")), inode);
    EXPECT_EQ(listing(dir_), std::set<std::string>{"rom.bin"});
}

// A descriptor's link in /proc names the open file, even a deleted one
// whose link text is "... (deleted)".
TEST_F(SafeFileTest, DeletedFileThroughItsDescriptorIsWrittenInPlace) {
    put(path("del.bin"), "old", 0644);
    // The open descriptor keeps the inode alive after the unlink. It is read-only, so the save has
    // to open the file for writing itself, through the /proc name.
    int fd = open(path("del.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(unlink(path("del.bin").c_str()), 0);
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(save(name, "new"), 0);
    char got[8] = {};
    EXPECT_EQ(pread(fd, got, sizeof got, 0), 3);
    EXPECT_STREQ(got, "new");
    close(fd);
    // Following the link text as a path would have created a file named "del.bin (deleted)" here.
    EXPECT_EQ(listing(dir_), std::set<std::string>{});
}

// A FIFO without a reader is waited for through the caller's wait, which
// comes back again and again until the reader is there; a wait given up
// fails the open.
TEST_F(SafeFileTest, FifoWithoutAReaderIsWaitedFor) {
    static std::string fifo;
    static int waits;
    static int reader;
    fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    waits = 0;
    reader = -1;
    // The reader comes during the third wait.
    FileWait reader_comes = [](int, short events) {
        EXPECT_EQ(events, POLLIN);
        if (++waits == 3) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return 0;
    };
    SafeFile f;
    ASSERT_EQ(safe_file_open(&f, fifo.c_str(), reader_comes, NO_HOLD), 0);
    EXPECT_EQ(waits, 3);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(safe_file_write(&f, "abc", 3, NO_WAITS), 0);
    ASSERT_EQ(safe_file_commit(&f), 0);
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "abc");
    close(reader);

    // A regular file put at the name meanwhile is not written as a stream:
    // the open fails and the file is left as it was.
    waits = 0;
    FileWait swapped = [](int, short) {
        ++waits;
        EXPECT_EQ(unlink(fifo.c_str()), 0);
        EXPECT_TRUE(write_file(fifo, "old"));
        return 0;
    };
    EXPECT_EQ(safe_file_open(&f, fifo.c_str(), swapped, NO_HOLD), 1);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(get(fifo), "old");
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    waits = 0;
    FileWait give_up = [](int, short) {
        ++waits;
        return 1;
    };
    EXPECT_EQ(safe_file_open(&f, fifo.c_str(), give_up, NO_HOLD), 1);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(listing(dir_), std::set<std::string>{"pipe"});
}

}  // namespace
