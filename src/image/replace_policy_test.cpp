#include "image/replace_policy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_bytes.h"
#include "temp_dir.h"

namespace {

// Facts a save can meet, each case the facts all true but the ones named.
struct WayCase {
    const char* name;
    bool ReplaceFacts::*ruled_out[2];
    SafeWay want;
};

const WayCase WAY_CASES[] = {
    {"nothing_against", {}, SAFE_REPLACE},
    {"device_or_fifo", {&ReplaceFacts::regular}, SAFE_STREAM},
    {"own_output", {&ReplaceFacts::apart_from_stdout}, SAFE_STREAM},
    {"own_output_even_without_room",
     {&ReplaceFacts::apart_from_stdout, &ReplaceFacts::room_to_overwrite},
     SAFE_STREAM},
    {"second_link", {&ReplaceFacts::one_link}, SAFE_IN_PLACE},
    {"behind_stderr", {&ReplaceFacts::apart_from_stderr}, SAFE_IN_PLACE},
    {"own_attributes", {&ReplaceFacts::no_own_attributes}, SAFE_IN_PLACE},
    {"name_through_proc", {&ReplaceFacts::name_is_a_path}, SAFE_IN_PLACE},
    {"sticky_folder_of_another", {&ReplaceFacts::may_rename}, SAFE_IN_PLACE},
    {"no_temporary_file", {&ReplaceFacts::temp_made}, SAFE_IN_PLACE},
    {"no_room_for_copy", {&ReplaceFacts::room_for_copy}, SAFE_IN_PLACE},
    {"no_room_for_copy_nor_to_overwrite",
     {&ReplaceFacts::room_for_copy, &ReplaceFacts::room_to_overwrite},
     SAFE_NO_WAY},
    {"in_place_without_room",
     {&ReplaceFacts::one_link, &ReplaceFacts::room_to_overwrite},
     SAFE_NO_WAY},
    {"new_file", {&ReplaceFacts::exists}, SAFE_REPLACE},
    {"new_file_no_temporary_file", {&ReplaceFacts::exists, &ReplaceFacts::temp_made}, SAFE_NO_WAY},
    {"new_file_no_room", {&ReplaceFacts::exists, &ReplaceFacts::room_for_copy}, SAFE_NO_WAY},
};

using GatherFacts = InTempDir<>;

bool ReplaceFacts::*const ALL_FACTS[] = {
    &ReplaceFacts::exists,
    &ReplaceFacts::regular,
    &ReplaceFacts::apart_from_stdout,
    &ReplaceFacts::one_link,
    &ReplaceFacts::apart_from_stderr,
    &ReplaceFacts::no_own_attributes,
    &ReplaceFacts::name_is_a_path,
    &ReplaceFacts::may_rename,
    &ReplaceFacts::temp_made,
    &ReplaceFacts::room_for_copy,
    &ReplaceFacts::room_to_overwrite,
};

void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class ChooseWay : public ::testing::TestWithParam<WayCase> {};

TEST_P(ChooseWay, FromTheFacts) {
    ReplaceFacts facts = unknown_replace_facts();
    for (bool ReplaceFacts::*fact : GetParam().ruled_out)
        if (fact != nullptr) facts.*fact = false;
    EXPECT_EQ(choose_way(facts), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseWay, ::testing::ValuesIn(WAY_CASES),
                         [](const ::testing::TestParamInfo<WayCase>& c) {
                             return std::string(c.param.name);
                         });

// The facts read from a file on disk: the first one found false ends the
// reading, the later ones left as they were, and the folder is opened only
// once the links are followed.
TEST_F(GatherFacts, StopAtTheFirstFactAgainst) {
    ASSERT_TRUE(write_file(path("rom.bin"), "old"));
    ASSERT_TRUE(write_file(path("twice.bin"), "old"));
    ASSERT_EQ(link(path("twice.bin").c_str(), path("second.bin").c_str()), 0);
    ASSERT_EQ(symlink("rom.bin", path("link.bin").c_str()), 0);
    int rom = open(path("rom.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(rom, 0);
    const std::string proc_name = "/proc/self/fd/" + std::to_string(rom);
    const struct {
        std::string name;
        bool ReplaceFacts::*against;  // nullptr: none
        bool walked;                  // the links followed, their folder open
    } cases[] = {
        {path("rom.bin"), nullptr, true},
        {path("link.bin"), nullptr, true},
        {path("twice.bin"), &ReplaceFacts::one_link, false},
        {proc_name, &ReplaceFacts::name_is_a_path, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = open(c.name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat info {};
        ASSERT_EQ(fstat(fd, &info), 0);
        ReplaceFacts facts = unknown_replace_facts();
        LinkWalk walk;
        gather_replace_facts(fd, c.name.c_str(), info, &facts, &walk);
        ReplaceFacts want = unknown_replace_facts();
        if (c.against != nullptr) want.*(c.against) = false;
        for (bool ReplaceFacts::*fact : ALL_FACTS) EXPECT_EQ(facts.*fact, want.*fact);
        EXPECT_EQ(walk.dir_fd >= 0, c.walked);
        if (c.against == nullptr) {
            EXPECT_STREQ(walk.base, "rom.bin");
        }
        if (walk.dir_fd >= 0) close(walk.dir_fd);
        close(fd);
    }
    close(rom);
}

}  // namespace
