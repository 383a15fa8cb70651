// The menus driven through a pipe: each case is the keys typed, the exact
// output after the banner, and the exit status.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// One whole session, from start to exit. The keys are all the input the program gets, so how they
// finish decides the status: Esc at the size menu gives 0, while Ctrl-C or running out of keys
// gives 255.
struct DialogueCase {
    // Becomes the last part of the test's name, so gtest needs it to be unique within CASES and
    // made of letters, digits or underscores.
    const char* name;
    // Raw bytes rather than text: \x1b is Esc, \x03 is Ctrl-C, \r is Enter. A zero byte is a key
    // too, and a string holding one must be built with its length, as in
    // std::string("2\0\x1b\x1b", 4); otherwise it would end after the 2.
    std::string keys;
    std::string output;  // after the banner
    int status;
};

// Includes the echo of a lower-case n, so it fits only cases that type n; those that type N spell
// the text out. It must stay above CASES, whose rows copy it while the constants are initialised
// in order.
const std::string F_FILE_64 = SPLIT_QUESTION + "n\n    Enter ROM Image (64KB) Filename: ";

// Accepted keys are echoed, Esc and wrong keys are not, and a refused key shows its prompt again.
// So "2f\x1b\x1b" gives the size menu, 2, the source menu, f and the split question; that question
// takes no Esc, so both repeat it, making three, and then the input runs out: 255.
const DialogueCase CASES[] = {
    {"EscQuits", "\x1b", SIZE_MENU, 0},
    {"EndOfInputEndsWith255", "", SIZE_MENU, 255},
    {"EndOfInputInSourceMenu", "2", SIZE_MENU + "2" + SOURCE_MENU, 255},
    {"CtrlCAtSizeMenu", "\x03", SIZE_MENU + "^C\n", 255},
    {"CtrlCAtSourceMenu", "1\x03", SIZE_MENU + "1" + SOURCE_MENU + "^C\n", 255},
    {"WrongKeyRepeatsPrompt", "3x\x1b", SIZE_MENU + SIZE_MENU + SIZE_MENU, 0},
    {"EnterIsNotAllowedAtSizeMenu", "\r\n\x1b", SIZE_MENU + SIZE_MENU + SIZE_MENU, 0},
    {"EscChainBackToQuit", "2\x1b\x1b", SIZE_MENU + "2" + SOURCE_MENU + SIZE_MENU, 0},
    {"SizeOneThenBack", "1\x1b\x1b", SIZE_MENU + "1" + SOURCE_MENU + SIZE_MENU, 0},
    {"LowerCaseEchoedAsTyped", "2f\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "f" + SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION, 255},
    {"ExtendedKeyZeroRepeatsPrompt", std::string("2\0\x1b\x1b", 4),
     SIZE_MENU + "2" + SOURCE_MENU + SOURCE_MENU + SIZE_MENU, 0},
    {"SplitQuestionHasNoEsc", "2F\x1bx\x03",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + SPLIT_QUESTION + SPLIT_QUESTION +
         "^C\n",
     255},
    {"EscAtFileNameCancels", "2Fn\x1b\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + F_FILE_64 + SOURCE_MENU + SIZE_MENU, 0},
    {"EmptyFileNameCancels", "2FN\r\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION + "N\n    Enter ROM Image (64KB) Filename: " +
         SOURCE_MENU + SIZE_MENU,
     0},
    {"GoodLoadReachesEditMenu", "2FNsample64.bin\r\x1b\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "N\n    Enter ROM Image (64KB) Filename: sample64.bin" + EDIT_MENU + SOURCE_MENU +
         SIZE_MENU,
     0},
    {"EditMenuWrongKeyAndCtrlC", "2Fnsample64.bin\rx\x03",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + F_FILE_64 + "sample64.bin" + EDIT_MENU + EDIT_MENU +
         "^C\n",
     255},
    {"GoodSplitLoad32", "1FYsample32.even\rsample32.odd\r\x1b\x1b\x1b",
     SIZE_MENU + "1" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "Y\n    Enter Even-ROM Image (16KB) Filename: sample32.even"
         "\n    Enter Odd-ROM Image (16KB) Filename: sample32.odd" +
         EDIT_MENU + SOURCE_MENU + SIZE_MENU,
     0},
    {"GoodSplitLoad64", "2Fysample64.even\rsample64.odd\r\x1b\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "y\n    Enter Even-ROM Image (32KB) Filename: sample64.even"
         "\n    Enter Odd-ROM Image (32KB) Filename: sample64.odd" +
         EDIT_MENU + SOURCE_MENU + SIZE_MENU,
     0},
    {"GoodWholeLoad32", "1Fnsample32.bin\r\x1b\x1b\x1b",
     SIZE_MENU + "1" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "n\n    Enter ROM Image (32KB) Filename: sample32.bin" + EDIT_MENU + SOURCE_MENU + SIZE_MENU,
     0},
    {"CancelAtOddNameStaysInSourceMenu", "2FYsample64.even\r\x1b\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "Y\n    Enter Even-ROM Image (32KB) Filename: sample64.even"
         "\n    Enter Odd-ROM Image (32KB) Filename: " +
         SOURCE_MENU + SIZE_MENU,
     0},
    // Through a pipe LF counts as Enter, so lines from printf or a file work.
    {"LineFeedIsEnter", "2Fnsample64.bin\n\x1b\x1b\x1b",
     SIZE_MENU + "2" + SOURCE_MENU + "F" + F_FILE_64 + "sample64.bin" + EDIT_MENU + SOURCE_MENU +
         SIZE_MENU,
     0},
    {"LineFeedIsEnterInASplitLoad", "1FYsample32.even\nsample32.odd\n\x1b\x1b\x1b",
     SIZE_MENU + "1" + SOURCE_MENU + "F" + SPLIT_QUESTION +
         "Y\n    Enter Even-ROM Image (16KB) Filename: sample32.even"
         "\n    Enter Odd-ROM Image (16KB) Filename: sample32.odd" +
         EDIT_MENU + SOURCE_MENU + SIZE_MENU,
     0},
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
// DialogueCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class MenuDialogue : public InScratchDir<::testing::TestWithParam<DialogueCase>> {};

TEST_P(MenuDialogue, OutputAndStatusAreExact) {
    const DialogueCase& c = GetParam();
    RunResult r = run_drivetab(c.keys, dir_);
    // Both checks are EXPECT, so a wrong transcript does not hide a wrong status.
    EXPECT_EQ(r.output, BANNER + c.output);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuDialogue, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
