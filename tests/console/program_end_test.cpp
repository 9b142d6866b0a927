#include <gtest/gtest.h>

#include "base/failure_sites.h"
#include "console/program_end.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

const Failure kDivision{FailureCode::DivisionByZero, site::design(15), {}};

TEST(FailureReport, TheLineNamesMessageModuleAndLocation) {
  EXPECT_EQ(failureLine(kDivision), "Division by zero in module KORVANE1 at address 0021:000F");
  EXPECT_EQ(failureLine({FailureCode::PathFileAccessError, {0xABCD, 0x0102}, {}}),
            "Path/File access error in module KORVANE1 at address ABCD:0102");
}

TEST(FailureReport, AfterALineEndItLeavesAnEmptyRowRedirectedItDoesNotWait) {
  ScriptedConsole t;
  Console& c = t.console;
  printText(c, "row");
  endLine(c);
  EXPECT_EQ(endByFailure(c, kDivision), kExitFailure);
  // The console is back in the start-up mode: the report went with the switch.
  EXPECT_EQ(c.screen.mode, 0);
  EXPECT_EQ(t.script.pausedMilliseconds, 0);
  EXPECT_EQ(t.script.finishes, 1);
}

TEST(FailureReport, RowsOnTheScreenWithAndWithoutAPrecedingLineEnd) {
  for (bool lineEnded : {true, false}) {
    ScriptedConsole t("", 12, test::DepartedRows::Kept);
    Console& c = t.console;
    printText(c, "row");
    if (lineEnded) endLine(c);
    endByFailure(c, kDivision);
    const std::vector<std::string> rows = test::departedText(c.screen);
    const std::vector<std::string> expected =
        lineEnded ? std::vector<std::string>{"row", "", failureLine(kDivision)}
                  : std::vector<std::string>{"row", failureLine(kDivision)};
    EXPECT_EQ(rows, expected) << lineEnded;
  }
}

TEST(FailureReport, AtTheTerminalItAsksForAKeyAfterDiscardingWaitingOnes) {
  ScriptedConsole t("abc", 12, test::DepartedRows::Kept);
  t.script.interactive = true;
  Console& c = t.console;
  c.host.interactive = true;
  printText(c, "row");
  endLine(c);
  gatherKeys(c);  // "abc" typed ahead: discarded, then the input ends
  EXPECT_EQ(endByFailure(c, kDivision), kExitFailure);
  EXPECT_GT(t.script.pausedMilliseconds, 0);
  const std::vector<std::string> rows = test::departedText(c.screen);
  const std::vector<std::string> expected = {"row", "", failureLine(kDivision), "",
                                             "Hit any key to return to system"};
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(c.keys.empty());
}

TEST(FailureReport, ABreakWritesItsMarkAfterTheTypedText) {
  ScriptedConsole t("", 12, test::DepartedRows::Kept);
  Console& c = t.console;
  writeChars(c, "Wing Span (FT)? 12");
  EXPECT_EQ(endByBreak(c), kExitBreak);
  EXPECT_EQ(test::departedText(c.screen), std::vector<std::string>{"Wing Span (FT)? 12*Break*"});
}

}  // namespace
}  // namespace korvane
