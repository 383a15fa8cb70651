// The column tracker against xterm's rules at the right margin.
#include "console/column_tracker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TrackCase {
    const char* name;
    int width;
    std::string text;
    int column;
    bool wrap_pending;
    int wrapped_rows;
};

const TrackCase TRACK_CASES[] = {
    {"Printable", 10, "abc", 4, false, 0},
    {"LastColumnLeavesWrapPending", 10, "0123456789", 10, true, 0},
    {"NextCharacterWraps", 10, "0123456789a", 2, false, 1},
    {"TwoWraps", 10, std::string(21, 'x'), 2, false, 2},
    {"CarriageReturnEndsPendingWrap", 10, "0123456789\r", 1, false, 0},
    {"LineFeedStartsANewLine", 10, "0123456789ab\n", 1, false, 0},
    {"BellTakesNoColumn", 10, "ab\a", 3, false, 0},
    {"BackspaceStepsBack", 10, "abc\b", 3, false, 0},
    {"BackspaceStopsAtColumnOne", 10, "\b\b", 1, false, 0},
    {"TabToNextStop", 40, "ab\t", 9, false, 0},
    {"TabStopsAtLastColumn", 10, "abcdefghi\t", 10, false, 0},
    {"NoWidthNeverWraps", 0, std::string(200, 'x'), 201, false, 0},
    {"SquareIsOneColumn", 10, "\xFE ", 3, false, 0},
    // UTF-8: a character takes its width, not its bytes.
    {"TwoByteCharacterIsOneColumn", 10, "b\xC3\xAFos", 5, false, 0},
    {"WideCharacterIsTwoColumns", 10, "a\xE4\xB8\xAD", 4, false, 0},
    {"CombiningMarkTakesNone", 10, "e\xCC\x81", 2, false, 0},
    {"FourByteWideCharacter", 10, "\xF0\x9F\x98\x80", 3, false, 0},
    {"WideInTheLastTwoColumnsLeavesWrapPending", 10, "01234567\xE4\xB8\xAD", 10, true, 0},
    {"WideAtTheLastColumnWrapsWhole", 10, "012345678\xE4\xB8\xAD", 3, false, 1},
    {"WideAfterAPendingWrap", 10, "0123456789\xE4\xB8\xAD", 3, false, 1},
    {"WideNeverWrapsWithoutAWidth", 0, "\xE4\xB8\xAD\xE4\xB8\xAD", 5, false, 0},
    {"InvalidBytesAreACellEach", 10, "\xE4\xB8" "a\x80", 5, false, 0},
};

TEST(ColumnTracker, FollowsText) {
    for (const TrackCase& c : TRACK_CASES) {
        ColumnTracker t{};
        column_tracker_reset(&t, c.width);
        column_tracker_advance(&t, c.text.data(), c.text.size());
        EXPECT_EQ(t.column, c.column) << c.name;
        EXPECT_EQ(t.wrap_pending, c.wrap_pending) << c.name;
        EXPECT_EQ(t.wrapped_rows, c.wrapped_rows) << c.name;
    }
}

std::string erase(ColumnTracker* t) {
    char out[COLUMN_ERASE_MAX];
    size_t n = column_tracker_erase(t, out);
    return std::string(out, n);
}

TEST(ColumnTracker, EraseInsideARowIsBackspaceBlankBackspace) {
    ColumnTracker t{};
    column_tracker_reset(&t, 0);
    column_tracker_advance(&t, "name", 4);
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(t.column, 4);
}

TEST(ColumnTracker, EraseAtTheMarginBlanksTheLastColumnItself) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    column_tracker_advance(&t, "0123456789", 10);
    EXPECT_EQ(erase(&t), "\x1B[10G \x1B[10G");
    EXPECT_EQ(t.column, 10);
    EXPECT_FALSE(t.wrap_pending);
    // The next character goes into the last column again.
    column_tracker_advance(&t, "X", 1);
    EXPECT_TRUE(t.wrap_pending);
}

TEST(ColumnTracker, EraseGoesUpAcrossEachWrap) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    std::string text(21, 'x');  // rows of 10, 10 and 1
    column_tracker_advance(&t, text.data(), text.size());
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(erase(&t), "\x1B[A\x1B[10G \x1B[10G");
    EXPECT_EQ(t.wrapped_rows, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(erase(&t), "\x1B[A\x1B[10G \x1B[10G");
    EXPECT_EQ(t.wrapped_rows, 0);
    EXPECT_EQ(t.column, 10);
}

TEST(ColumnTracker, NothingToEraseAtTheStartOfALine) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    column_tracker_advance(&t, "abc\n", 4);
    EXPECT_EQ(erase(&t), "");
    EXPECT_EQ(t.column, 1);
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

TEST(ColumnTracker, WideCharacterInTheLastTwoColumnsErasesFromTheMargin) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    column_tracker_advance(&t, "01234567\xE4\xB8\xAD", 11);
    EXPECT_EQ(erase(&t), "\x1B[10G \x1B[10G");
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(t.column, 9);
    EXPECT_FALSE(t.wrap_pending);
}

// A wide character that wrapped early left the row's last column empty:
// erasing back across that wrap lands on the column before it.
TEST(ColumnTracker, EraseAcrossAnEarlyWrapSkipsTheEmptyColumn) {
    ColumnTracker t{};
    column_tracker_reset(&t, 10);
    column_tracker_advance(&t, "012345678\xE4\xB8\xAD", 12);
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(t.column, 1);
    EXPECT_EQ(erase(&t), "\x1B[A\x1B[9G \x1B[9G");
    EXPECT_EQ(t.column, 9);
    EXPECT_EQ(t.wrapped_rows, 0);
    // Typed again, the row fills up and wraps as a full one.
    column_tracker_advance(&t, "89a", 3);
    EXPECT_EQ(t.wrapped_rows, 1);
    EXPECT_EQ(erase(&t), "\b \b");
    EXPECT_EQ(erase(&t), "\x1B[A\x1B[10G \x1B[10G");
}

TEST(ColumnTracker, NarrowerScreenKeepsTheColumnInside) {
    ColumnTracker t{};
    column_tracker_reset(&t, 80);
    column_tracker_advance(&t, std::string(50, 'x').data(), 50);
    column_tracker_set_width(&t, 40);
    EXPECT_EQ(t.column, 40);
    column_tracker_set_width(&t, 100);
    EXPECT_EQ(t.column, 40);
    EXPECT_FALSE(t.wrap_pending);
}

}  // namespace
