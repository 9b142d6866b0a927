#include <gtest/gtest.h>

#include "console/console.h"
#include "base/failure.h"
#include "support/console_fixture.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

FailureCode failureCodeOf(auto&& action) {
  const std::optional<Failure> f = test::failureOf(action);
  if (!f) {
    ADD_FAILURE() << "no failure raised";
    return FailureCode::Overflow;
  }
  return f->code;
}

TEST(ScreenControl, ModeTwelveIsBlackThirtyRowsWhiteTextCursorHome) {
  ScriptedConsole t("", 0);
  Console& c = t.console;
  writeChars(c, "old");
  setScreenMode(c, 12);
  EXPECT_EQ(c.screen.rows, 30);
  EXPECT_EQ(c.screen.cursorRow, 1);
  EXPECT_EQ(c.screen.cursorCol, 1);
  EXPECT_EQ(c.colour, 15);
  for (const Cell& cell : c.screen.cells) ASSERT_EQ(cell, (Cell{' ', 0}));
}

TEST(ScreenControl, SwitchingToTheModeInForceChangesNothing) {
  ScriptedConsole t;
  Console& c = t.console;
  writeChars(c, "kept");
  setScreenMode(c, 12);
  EXPECT_EQ(rowText(c.screen, 1), "kept");
  EXPECT_EQ(c.screen.cursorCol, 5);
}

TEST(ScreenControl, InvalidModesColoursAndPositionsAreIllegalFunctionCalls) {
  ScriptedConsole t;
  Console& c = t.console;
  EXPECT_EQ(failureCodeOf([&] { setScreenMode(c, 7); }), FailureCode::IllegalFunctionCall);
  EXPECT_EQ(failureCodeOf([&] { setTextColor(c, 16); }), FailureCode::IllegalFunctionCall);
  EXPECT_EQ(failureCodeOf([&] { setTextColor(c, -1); }), FailureCode::IllegalFunctionCall);
  for (std::pair<int, int> at : {std::pair{0, 1}, {31, 1}, {1, 0}, {1, 81}})
    EXPECT_EQ(failureCodeOf([&] { moveCursor(c, at.first, at.second); }), FailureCode::IllegalFunctionCall)
        << at.first << "," << at.second;
}

TEST(ScreenControl, TheLastRowCanBeChosenOnlyWhileTheLabelLineIsOff) {
  ScriptedConsole t;
  Console& c = t.console;
  moveCursor(c, 30, 1);
  toggleKeyLabels(c);
  EXPECT_EQ(failureCodeOf([&] { moveCursor(c, 30, 1); }), FailureCode::IllegalFunctionCall);
  toggleKeyLabels(c);
  moveCursor(c, 30, 1);
}

TEST(ScreenControl, TheLabelLineShowsTheTenNumbersAndSurvivesAClear) {
  ScriptedConsole t;
  Console& c = t.console;
  setTextColor(c, 7);
  moveCursor(c, 5, 3);
  toggleKeyLabels(c);
  const std::string labels = "1       2       3       4       5       6       7       8       9       10";
  EXPECT_EQ(rowText(c.screen, 30), labels);
  EXPECT_EQ(c.screen.cursorRow, 5);  // the cursor stays where it was
  EXPECT_EQ(c.screen.cursorCol, 3);
  clearScreen(c);
  EXPECT_EQ(rowText(c.screen, 30), labels);
  toggleKeyLabels(c);
  EXPECT_EQ(rowText(c.screen, 30), "");
}

TEST(ScreenControl, TheRowQueryWhileAWrapWaitsGivesTheNextRow) {
  ScriptedConsole t;
  Console& c = t.console;
  moveCursor(c, 3, 1);
  writeChars(c, std::string(80, 'x'));
  EXPECT_EQ(cursorRow(c), 4);
  moveCursor(c, 29, 1);
  writeChars(c, std::string(80, 'x'));
  EXPECT_EQ(cursorRow(c), 29);
}

TEST(ScreenControl, AMoveCancelsAWaitingWrap) {
  ScriptedConsole t;
  Console& c = t.console;
  writeChars(c, std::string(80, 'x'));
  moveCursor(c, 1, 5);
  writeChars(c, "y");
  EXPECT_EQ(rowText(c.screen, 1), std::string(4, 'x') + "y" + std::string(75, 'x'));
  EXPECT_EQ(rowText(c.screen, 2), "");
}

TEST(ScreenControl, RestoreGoesBackToTheStartModeOnceAndBlanksTheLastRow) {
  ScriptedConsole t("", 0);
  Console& c = t.console;
  for (int i = 0; i < 4000; i += 2) c.screen.cells[static_cast<std::size_t>(i / 2)] = Cell{'#', 0x1E};
  toggleKeyLabels(c);
  restoreConsole(c);
  EXPECT_EQ(rowText(c.screen, 24), std::string(80, '#'));  // the picture stays
  EXPECT_EQ(rowText(c.screen, 25), "");
  EXPECT_EQ(t.script.finishes, 1);
  restoreConsole(c);
  EXPECT_EQ(t.script.finishes, 1);

  ScriptedConsole graphics;
  writeChars(graphics.console, "dialogue");
  restoreConsole(graphics.console);
  EXPECT_EQ(graphics.console.screen.mode, 0);
  EXPECT_EQ(rowText(graphics.console.screen, 1), "");
}

}  // namespace
}  // namespace korvane
