// The column tracker against xterm's rules at the right margin.
#include "console/column_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In a case's text, DEL stands for an erase of the column written last;
// erased lists what each erase writes, in turn. The state is checked after
// the whole text.
constexpr char ERASE = '\x7f';
std::string erases(size_t count) { return std::string(count, ERASE); }

struct TrackCase {
    const char* name;
    int width;
    std::string text;
    int column;
    bool wrap_pending;
    int wrapped_rows;
    std::vector<std::string> erased;
};

const std::string BLANK_BACK = "\b \b";
const std::string BLANK_AT_10 = "\x1B[10G \x1B[10G";
const std::string UP_BLANK_AT_10 = "\x1B[A\x1B[10G \x1B[10G";
const std::string UP_BLANK_AT_9 = "\x1B[A\x1B[9G \x1B[9G";

// 21 columns on a screen 10 wide: rows of 10, 10 and 1.
const std::string THREE_ROWS(21, 'x');
// A wide character after 9 columns wraps whole, leaving the last one empty.
const std::string EARLY_WRAP = "012345678\xE4\xB8\xAD";

// clang-format off
const TrackCase TRACK_CASES[] = {
    {"Printable", 10, "abc", 4, false, 0, {}},
    {"LastColumnLeavesWrapPending", 10, "0123456789", 10, true, 0, {}},
    {"NextCharacterWraps", 10, "0123456789a", 2, false, 1, {}},
    {"TwoWraps", 10, THREE_ROWS, 2, false, 2, {}},
    {"CarriageReturnEndsPendingWrap", 10, "0123456789\r", 1, false, 0, {}},
    {"LineFeedStartsANewLine", 10, "0123456789ab\n", 1, false, 0, {}},
    {"BellTakesNoColumn", 10, "ab\a", 3, false, 0, {}},
    {"BackspaceStepsBack", 10, "abc\b", 3, false, 0, {}},
    {"BackspaceStopsAtColumnOne", 10, "\b\b", 1, false, 0, {}},
    {"TabToNextStop", 40, "ab\t", 9, false, 0, {}},
    {"TabStopsAtLastColumn", 10, "abcdefghi\t", 10, false, 0, {}},
    {"NoWidthNeverWraps", 0, std::string(200, 'x'), 201, false, 0, {}},
    {"SquareIsOneColumn", 10, "\xFE ", 3, false, 0, {}},
    // UTF-8: a character takes its width, not its bytes.
    {"TwoByteCharacterIsOneColumn", 10, "b\xC3\xAFos", 5, false, 0, {}},
    {"WideCharacterIsTwoColumns", 10, "a\xE4\xB8\xAD", 4, false, 0, {}},
    {"CombiningMarkTakesNone", 10, "e\xCC\x81", 2, false, 0, {}},
    {"FourByteWideCharacter", 10, "\xF0\x9F\x98\x80", 3, false, 0, {}},
    {"WideInTheLastTwoColumnsLeavesWrapPending", 10, "01234567\xE4\xB8\xAD", 10, true, 0, {}},
    {"WideAtTheLastColumnWrapsWhole", 10, EARLY_WRAP, 3, false, 1, {}},
    {"WideAfterAPendingWrap", 10, "0123456789\xE4\xB8\xAD", 3, false, 1, {}},
    {"WideNeverWrapsWithoutAWidth", 0, "\xE4\xB8\xAD\xE4\xB8\xAD", 5, false, 0, {}},
    {"InvalidBytesAreACellEach", 10, "\xE4\xB8" "a\x80", 5, false, 0, {}},
    // A character's last byte may be BFh, the highest continuation byte:
    // it completes the character, which takes its width at the margin too.
    {"YWithDiaeresisInTheLastColumn", 10, "012345678\xC3\xBF", 10, true, 0, {}},
    {"InvertedQuestionMarkInTheLastColumnWraps", 10, "012345678\xC2\xBF" "a", 2, false, 1, {}},
    {"WideEndingInBFInTheLastTwoColumns", 10, "01234567\xE3\x82\xBF", 10, true, 0, {}},
    {"WideEndingInBFAtTheLastColumnWrapsWhole", 10, "012345678\xE3\x82\xBF", 3, false, 1, {}},

    // Erasing: BS, blank, BS inside a row.
    {"EraseInsideARowIsBackspaceBlankBackspace", 0, "name" + erases(1), 4, false, 0,
     {BLANK_BACK}},
    // At the margin the last column itself is blanked, and the next
    // character goes into it again.
    {"EraseAtTheMarginBlanksTheLastColumnItself", 10, "0123456789" + erases(1), 10,
     false, 0, {BLANK_AT_10}},
    {"AfterAnEraseAtTheMarginTheLastColumnIsWrittenAgain", 10,
     "0123456789" + erases(1) + "X", 10, true, 0, {BLANK_AT_10}},
    {"EraseGoesUpAcrossAWrap", 10, THREE_ROWS + erases(2), 10, false, 1,
     {BLANK_BACK, UP_BLANK_AT_10}},
    {"EraseGoesUpAcrossEachWrap", 10, THREE_ROWS + erases(12), 10, false, 0,
     {BLANK_BACK, UP_BLANK_AT_10, BLANK_BACK, BLANK_BACK, BLANK_BACK, BLANK_BACK, BLANK_BACK,
      BLANK_BACK, BLANK_BACK, BLANK_BACK, BLANK_BACK, UP_BLANK_AT_10}},
    {"NothingToEraseAtTheStartOfALine", 10, "abc\n" + erases(1), 1, false, 0, {""}},
    {"WideCharacterInTheLastTwoColumnsErasesFromTheMargin", 10,
     "01234567\xE4\xB8\xAD" + erases(2), 9, false, 0, {BLANK_AT_10, BLANK_BACK}},
    {"YWithDiaeresisInTheLastColumnErasesThere", 10, "012345678\xC3\xBF" + erases(2), 9,
     false, 0, {BLANK_AT_10, BLANK_BACK}},
    // Erasing back across an early wrap lands on the column before the
    // empty one; typed again, the row fills up and wraps as a full one.
    {"EraseBackToAnEarlyWrap", 10, EARLY_WRAP + erases(2), 1, false, 1,
     {BLANK_BACK, BLANK_BACK}},
    {"EraseAcrossAnEarlyWrapSkipsTheEmptyColumn", 10, EARLY_WRAP + erases(3), 9,
     false, 0, {BLANK_BACK, BLANK_BACK, UP_BLANK_AT_9}},
    {"RowRefilledAfterAnEarlyWrapWrapsFull", 10, EARLY_WRAP + erases(3) + "89a", 2,
     false, 1, {BLANK_BACK, BLANK_BACK, UP_BLANK_AT_9}},
    {"RowRefilledAfterAnEarlyWrapErasesAsAFullOne", 10,
     EARLY_WRAP + erases(3) + "89a" + erases(2), 10, false, 0,
     {BLANK_BACK, BLANK_BACK, UP_BLANK_AT_9, BLANK_BACK, UP_BLANK_AT_10}},
};
// clang-format on

// Follows text, erasing at each DEL; what each erase wrote is added to erased.
void follow(ColumnTracker* t, const std::string& text, std::vector<std::string>* erased) {
    for (size_t start = 0;;) {
        size_t end = text.find(ERASE, start);
        size_t stop = end == std::string::npos ? text.size() : end;
        column_tracker_advance(t, text.data() + start, stop - start);
        if (end == std::string::npos) return;
        char out[COLUMN_ERASE_MAX];
        erased->emplace_back(out, column_tracker_erase(t, out));
        start = end + 1;
    }
}

TEST(ColumnTracker, FollowsTextAndErases) {
    for (const TrackCase& c : TRACK_CASES) {
        SCOPED_TRACE(c.name);
        ColumnTracker t{};
        column_tracker_reset(&t, c.width);
        std::vector<std::string> erased;
        follow(&t, c.text, &erased);
        EXPECT_EQ(erased, c.erased);
        EXPECT_EQ(t.column, c.column);
        EXPECT_EQ(t.wrap_pending, c.wrap_pending);
        EXPECT_EQ(t.wrapped_rows, c.wrapped_rows);
    }
}

TEST(ColumnTracker, CharacterSplitAcrossWritesCountsOnce) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    column_tracker_advance(&t, "\xE4", 1);
    column_tracker_advance(&t, "\xB8", 1);
    EXPECT_EQ(t.column, 1);
    column_tracker_advance(&t, "\xAD", 1);
    EXPECT_EQ(t.column, 3);
}

// A resize after before, then after: as xterm 379 does, the cursor keeps a
// pending wrap whatever the new width (the character in the last column
// stays under it and the next one wraps), and a cursor past a narrower
// margin moves into the last column.
struct ResizeCase {
    const char* name;
    int width;
    std::string before;
    int resized_to;
    std::string after;
    int column;
    bool wrap_pending;
    int wrapped_rows;
    std::vector<std::string> erased;
};

const std::string FULL_ROW = "0123456789";

// clang-format off
const ResizeCase RESIZE_CASES[] = {
    {"PendingWrapSurvivesAWiderWidth", 10, FULL_ROW, 20, "", 10, true, 0, {}},
    {"AfterAWiderWidthTheNextCharacterWraps", 10, FULL_ROW, 20, "X", 2, false, 1, {}},
    {"AfterAWiderWidthAnEraseBlanksTheLastColumn", 10, FULL_ROW, 20, erases(1), 10, false, 0,
     {BLANK_AT_10}},
    {"PendingWrapSurvivesANarrowerWidth", 20, FULL_ROW + FULL_ROW, 10, "X", 2, false, 1, {}},
    {"PastANarrowerMarginIntoTheLastColumn", 20, FULL_ROW + "ab", 10, "", 10, false, 0, {}},
    {"AWiderWidthKeepsTheColumn", 10, "0123", 20, "", 5, false, 0, {}},
    {"NoWidthEndsAPendingWrap", 10, FULL_ROW, 0, "X", 11, false, 0, {}},
};
// clang-format on

TEST(ColumnTracker, FollowsAResize) {
    for (const ResizeCase& c : RESIZE_CASES) {
        SCOPED_TRACE(c.name);
        ColumnTracker t{};
        column_tracker_reset(&t, c.width);
        std::vector<std::string> erased;
        follow(&t, c.before, &erased);
        column_tracker_set_width(&t, c.resized_to);
        follow(&t, c.after, &erased);
        EXPECT_EQ(erased, c.erased);
        EXPECT_EQ(t.column, c.column);
        EXPECT_EQ(t.wrap_pending, c.wrap_pending);
        EXPECT_EQ(t.wrapped_rows, c.wrapped_rows);
    }
}

}  // namespace
