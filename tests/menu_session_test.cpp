// The menus driven through a pipe: each case is the keys typed with the
// exact output after the banner, and the exit status.
#include <gtest/gtest.h>

#include "dialogue_steps.h"
#include "run_program.h"

namespace {

// Keys and the output they cause travel together in one Steps value, so changing a step in the
// middle of a session changes both sides of the comparison.
struct DialogueCase {
    const char* name;
    // Steps join with +, keys to keys and output to output, in session order. The output has to
    // begin with the size menu, which appears before any key is read: size_choice brings it along,
    // and CtrlCAtSizeMenu adds it with Steps{"", SIZE_MENU}.
    Steps steps;  // the output after the banner
    // 0 when the last key is Esc at the size menu, 255 after CTRL_C or when the steps simply stop:
    // size_choice(64) alone leaves the program at the source menu with no more input, hence 255.
    int status;
};

// Has to be the last step of a case: the program ends here, so no menu follows the ^C. The line
// end is a bare LF because the output is a pipe, not a terminal.
const Steps CTRL_C = {"\x03", "^C\n"};

// clang-format off
const DialogueCase CASES[] = {
    {"EscQuits", {"\x1b", SIZE_MENU}, 0},
    {"EndOfInputEndsWith255", {"", SIZE_MENU}, 255},
    {"EndOfInputInSourceMenu", size_choice(64), 255},
    {"CtrlCAtSizeMenu", Steps{"", SIZE_MENU} + CTRL_C, 255},
    {"CtrlCAtSourceMenu", size_choice(32) + CTRL_C, 255},
    {"WrongKeyRepeatsPrompt", {"3x\x1b", SIZE_MENU + SIZE_MENU + SIZE_MENU}, 0},
    // Only a terminal's suspend key stops the program; through a pipe 1Ah
    // is a key like any other.
    {"CtrlZThroughAPipeIsAKey", {"\x1a\x1b", SIZE_MENU + SIZE_MENU}, 0},
    {"EnterIsNotAllowedAtSizeMenu", {"\r\n\x1b", SIZE_MENU + SIZE_MENU + SIZE_MENU}, 0},
    {"EscChainBackToQuit", size_choice(64) + QUIT_FROM_SOURCE, 0},
    {"SizeOneThenBack", size_choice(32) + QUIT_FROM_SOURCE, 0},
    {"LowerCaseEchoedAsTyped",
     size_choice(64) + Steps{"f\x1b\x1b", "f" + SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION},
     255},
    {"ExtendedKeyZeroRepeatsPrompt",
     size_choice(64) + Steps{std::string("\0", 1), SOURCE_MENU} + QUIT_FROM_SOURCE, 0},
    {"SplitQuestionHasNoEsc",
     size_choice(64) + Steps{"F\x1bx", "F" + SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION} +
         CTRL_C,
     255},
    {"EscAtFileNameCancels",
     size_choice(64) + from_file("n") + Steps{"", whole_prompt(64)} + TO_SOURCE_MENU +
         QUIT_FROM_SOURCE,
     0},
    {"EmptyFileNameCancels",
     size_choice(64) + from_file("N") + whole_name(64, "") + Steps{"", SOURCE_MENU} +
         QUIT_FROM_SOURCE,
     0},
    {"GoodLoadReachesEditMenu", start_with(64, "sample64.bin") + QUIT_FROM_EDIT, 0},
    {"EditMenuWrongKeyAndCtrlC",
     size_choice(64) + load_whole(64, "sample64.bin", "n") + Steps{"x", EDIT_MENU} + CTRL_C, 255},
    {"GoodSplitLoad32",
     size_choice(32) + load_split(32, "sample32.even", "sample32.odd") + QUIT_FROM_EDIT,
     0},
    {"GoodSplitLoad64",
     size_choice(64) + load_split(64, "sample64.even", "sample64.odd", "y") + QUIT_FROM_EDIT,
     0},
    {"GoodWholeLoad32", size_choice(32) + load_whole(32, "sample32.bin", "n") + QUIT_FROM_EDIT, 0},
    {"CancelAtOddNameStaysInSourceMenu",
     size_choice(64) + from_file("Y") + even_name(64, "sample64.even") +
         Steps{"", odd_prompt(64)} + TO_SOURCE_MENU + QUIT_FROM_SOURCE,
     0},
    // Through a pipe LF counts as Enter, so lines from printf or a file work.
    {"LineFeedIsEnter",
     size_choice(64) + from_file("n") + Steps{"sample64.bin\n", whole_prompt(64) + "sample64.bin"} +
         AT_EDIT_MENU + QUIT_FROM_EDIT,
     0},
    {"LineFeedIsEnterInASplitLoad",
     size_choice(32) + from_file("Y") +
         Steps{"sample32.even\nsample32.odd\n",
               even_prompt(32) + "sample32.even" + odd_prompt(32) + "sample32.odd"} +
         AT_EDIT_MENU + QUIT_FROM_EDIT,
     0},
};
// clang-format on

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

// The base class is passed as a template argument so that the fixture has both GetParam and the
// scratch folder dir_, where the sample files named in the cases are found.
class MenuDialogue : public InScratchDir<::testing::TestWithParam<DialogueCase>> {};

TEST_P(MenuDialogue, OutputAndStatusAreExact) {
    const DialogueCase& c = GetParam();
    RunResult r = run_drivetab(c.steps.keys, dir_);
    // The banner is added here, once for all cases, so no step may contain it.
    EXPECT_EQ(r.output, BANNER + c.steps.output);
    EXPECT_EQ(r.status, c.status);
}

// Each row runs as its own test, for example Keys/MenuDialogue.OutputAndStatusAreExact/EscQuits,
// so a new row in CASES needs no other change.
INSTANTIATE_TEST_SUITE_P(Keys, MenuDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
