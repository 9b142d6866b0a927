#include <gtest/gtest.h>

#include "console/console.h"
#include "base/failure.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

TEST(TextStream, EightyCharactersAndALineEndTakeOneRow) {
  ScriptedConsole t;
  Console& c = t.console;
  printText(c, std::string(80, 'x'));
  EXPECT_EQ(c.screen.cursorCol, kWaitingWrapColumn);  // the wrap waits
  EXPECT_EQ(cursorRow(c), 2);
  endLine(c);
  EXPECT_EQ(c.screen.cursorRow, 2);
  EXPECT_EQ(c.screen.cursorCol, 1);
  writeChars(c, "y");
  EXPECT_EQ(rowText(c.screen, 2), "y");
}

TEST(TextStream, TheWaitingWrapHappensWithTheNextCharacter) {
  ScriptedConsole t;
  Console& c = t.console;
  writeChars(c, std::string(80, 'a') + "b");
  EXPECT_EQ(rowText(c.screen, 1), std::string(80, 'a'));
  EXPECT_EQ(rowText(c.screen, 2), "b");
  EXPECT_EQ(c.screen.cursorCol, 2);
}

TEST(TextStream, PrintTextMovesToANewRowWhenTheTextDoesNotFit) {
  ScriptedConsole t;
  Console& c = t.console;
  writeChars(c, std::string(75, '-'));
  printText(c, "123456");  // six characters, five columns free
  EXPECT_EQ(rowText(c.screen, 2), "123456");
  moveCursor(c, 5, 75);
  printText(c, "12345");  // fits exactly
  EXPECT_EQ(rowText(c.screen, 5), std::string(74, ' ') + "12345");
  moveCursor(c, 7, 1);
  printText(c, std::string(100, 'z'));  // from column 1 a long text simply wraps
  EXPECT_EQ(rowText(c.screen, 8), std::string(20, 'z'));
}

TEST(TextStream, ALineEndOnTheBottomRowScrollsTheWindowButNotTheLastRow) {
  for (int mode : {0, 12}) {
    ScriptedConsole t("", mode);
    Console& c = t.console;
    const int bottom = c.screen.rows - 1;
    cellAt(c.screen, c.screen.rows, 1).ch = 'L';
    for (int r = 1; r <= bottom; ++r) {
      moveCursor(c, r, 1);
      writeChars(c, std::to_string(r));
    }
    moveCursor(c, bottom, 1);
    endLine(c);
    EXPECT_EQ(rowText(c.screen, 1), "2") << mode;
    EXPECT_EQ(rowText(c.screen, bottom - 1), std::to_string(bottom)) << mode;
    EXPECT_EQ(rowText(c.screen, bottom), "") << mode;
    EXPECT_EQ(cellAt(c.screen, bottom, 1), blankCell(mode)) << mode;
    EXPECT_EQ(rowText(c.screen, c.screen.rows), "L") << mode;
    EXPECT_EQ(c.screen.cursorRow, bottom) << mode;
  }
}

TEST(TextStream, ALineEndOnTheLastRowGoesToTheWindowBottomAndScrolls) {
  ScriptedConsole t;
  Console& c = t.console;
  moveCursor(c, 29, 1);
  writeChars(c, "bottom");
  moveCursor(c, 30, 1);
  writeChars(c, "last");
  endLine(c);
  EXPECT_EQ(rowText(c.screen, 28), "bottom");
  EXPECT_EQ(rowText(c.screen, 30), "last");
  EXPECT_EQ(c.screen.cursorRow, 29);
}

TEST(TextStream, ScrolledRowsAreKeptForTheTranscript) {
  ScriptedConsole t("", 12, test::DepartedRows::Kept);
  Console& c = t.console;
  for (int i = 0; i < 31; ++i) {
    printText(c, "line " + std::to_string(i));
    endLine(c);
  }
  ASSERT_EQ(c.screen.departedRows.size(), 3u);
  EXPECT_EQ(c.screen.departedRows[0][5].ch, '0');
  clearScreen(c);
  EXPECT_EQ(c.screen.departedRows.size(), 3u + 28u);  // up to the last row written
}

TEST(TextStream, TextInModeZeroTakesAttributeSevenAndInModeTwelveTheColour) {
  ScriptedConsole text("", 0);
  setTextColor(text.console, 14);
  writeChars(text.console, "a");
  EXPECT_EQ(test::colourAt(text.console.screen, 1, 1), 7);
  ScriptedConsole graphics;
  writeChars(graphics.console, "w");
  setTextColor(graphics.console, 14);
  writeChars(graphics.console, "y");
  EXPECT_EQ(test::colourAt(graphics.console.screen, 1, 1), 15);  // white until set
  EXPECT_EQ(test::colourAt(graphics.console.screen, 1, 2), 14);
}

TEST(Keyboard, PollKeyGivesCharactersSpecialKeysAndNothingForBreak) {
  ScriptedConsole t;
  t.script.script = {charKey('a'), breakKey(), specialKey(scan::f1)};
  Console& c = t.console;
  EXPECT_EQ(pollKey(c), "a");
  EXPECT_EQ(pollKey(c), "");
  EXPECT_EQ(pollKey(c), std::string({'\0', static_cast<char>(scan::f1)}));
  EXPECT_EQ(pollKey(c), "");
}

TEST(Keyboard, WaitingAfterTheEndOfTheInputIsABreak) {
  ScriptedConsole t;
  EXPECT_THROW(waitForKeys(t.console), BreakRequest);
}

}  // namespace
}  // namespace korvane
