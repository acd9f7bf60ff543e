// The script log's twelve lines: scrolling keeps each line's look, the new bottom line starts
// plain, Clear resets looks as well as texts.
#include <gtest/gtest.h>

#include "relaybox/core/LogLines.h"

namespace korvex::relaybox {
namespace {

// Thirteen lines are added to twelve slots, so line "1" scrolls out and slot k holds k + 2. For
// example, slot 0 holds "2" and slot 11 holds "13".
TEST(LogLines, ThirteenLinesDropTheFirst) {
    LogLines log;
    for (int n = 1; n <= 13; ++n) log.AddLine(QString::number(n));
    for (int k = 0; k < kLogLines; ++k) EXPECT_EQ(log.Line(k).text, QString::number(k + 2));
}

// The look set after "a" is added belongs to "a", then the bottom line. When "b" is added, "a"
// moves up to slot 10 with its colours and bold. "b" in slot 11 starts with the button text and
// face colours and no bold.
TEST(LogLines, LookStaysWithTheLineThatScrollsUp) {
    LogLines log;
    log.AddLine(QStringLiteral("a"));
    log.SetForeColor(255);
    log.SetBackColor(0x00FF00);
    log.SetBold(true);
    log.AddLine(QStringLiteral("b"));
    EXPECT_EQ(log.Line(10).text, "a");
    EXPECT_EQ(log.Line(10).foreColour, 255);
    EXPECT_EQ(log.Line(10).backColour, 0x00FF00);
    EXPECT_TRUE(log.Line(10).bold);
    EXPECT_EQ(log.Line(11).text, "b");
    EXPECT_EQ(log.Line(11).foreColour, kButtonTextColour);
    EXPECT_EQ(log.Line(11).backColour, kButtonFaceColour);
    EXPECT_FALSE(log.Line(11).bold);
}

// UpdateLine replaces the bottom text without scrolling, so slot 10 stays empty. The fore colour
// set before the second update survives both UpdateLine and the appending AddToLine.
TEST(LogLines, UpdateAndAppendWorkOnTheBottomLineOnly) {
    LogLines log;
    log.UpdateLine(QStringLiteral("first"));
    EXPECT_EQ(log.Line(11).text, "first");
    EXPECT_TRUE(log.Line(10).text.isEmpty());
    log.SetForeColor(255);
    log.UpdateLine(QStringLiteral("second"));
    log.AddToLine(QStringLiteral(" and more"));
    EXPECT_EQ(log.Line(11).text, "second and more");
    EXPECT_EQ(log.Line(11).foreColour, 255);
}

// Clear is checked on every slot, including the styled ones that held "x" and "y". Bold and back
// colour must return to their defaults along with the text.
TEST(LogLines, ClearResetsLooksToo) {
    LogLines log;
    log.AddLine(QStringLiteral("x"));
    log.SetBold(true);
    log.SetBackColor(7);
    log.AddLine(QStringLiteral("y"));
    log.Clear();
    for (int k = 0; k < kLogLines; ++k) {
        EXPECT_TRUE(log.Line(k).text.isEmpty());
        EXPECT_FALSE(log.Line(k).bold);
        EXPECT_EQ(log.Line(k).backColour, kButtonFaceColour);
    }
}

}  // namespace
}  // namespace korvex::relaybox
