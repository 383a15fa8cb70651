#include "image/replace_policy.h"

#include <gtest/gtest.h>

#include <string>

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
    {"copy_on_write_full",
     {&ReplaceFacts::room_for_copy, &ReplaceFacts::room_to_overwrite},
     SAFE_NO_WAY},
    {"in_place_without_room",
     {&ReplaceFacts::one_link, &ReplaceFacts::room_to_overwrite},
     SAFE_NO_WAY},
    {"new_file", {&ReplaceFacts::exists}, SAFE_REPLACE},
    {"new_file_no_temporary_file", {&ReplaceFacts::exists, &ReplaceFacts::temp_made}, SAFE_NO_WAY},
    {"new_file_no_room", {&ReplaceFacts::exists, &ReplaceFacts::room_for_copy}, SAFE_NO_WAY},
};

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

}  // namespace
