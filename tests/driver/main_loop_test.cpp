#include <gtest/gtest.h>

#include <algorithm>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "driver/driver.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

// A whole run of the program on a key script; it reads its pictures from the build
// folder, where the tests run.
struct ProgramRun {
  ScriptedConsole t{"", 0, test::DepartedRows::Kept};
  int status = -1;
  RunOutcome outcome;

  explicit ProgramRun(std::string_view keys, bool keyByKey = false) {
    t.addKeys(keys);
    t.script.oneKeyPerRead = keyByKey;
    t.script.keepFrames = keyByKey;
    outcome = runProgram(t.console);
    status = outcome.status;
  }
  // Every row that left the screen, then the rows still on it.
  std::vector<std::string> transcript() const {
    std::vector<std::string> rows = test::departedText(t.console.screen);
    for (int r = 1; r <= t.console.screen.rows; ++r) rows.push_back(rowText(t.console.screen, r));
    return rows;
  }
  bool shows(std::string_view text) const {
    const std::vector<std::string> rows = transcript();
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r == text; });
  }
  long count(std::string_view prefix) const {
    const std::vector<std::string> rows = transcript();
    return std::count_if(rows.begin(), rows.end(),
                         [&](const std::string& r) { return r.starts_with(prefix); });
  }
};

const std::string kKind = "Are you designing a Glider or Powered aircraft (G/P)? ";
const std::string kAnother = "Perform another Calculation (y/n)? ";
const std::string kGliderPass = std::string(1 + 9, '\n') + "n\n";  // kind, 9 prompts, no table

TEST(MainLoop, TheTitleKeyIsUsedUpAndAnEmptyFirstAnswerIsAGlider) {
  ProgramRun run("p" + kGliderPass + "n\n");
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_TRUE(run.shows(kKind.substr(0, kKind.size() - 1)));  // nothing typed after "? "
  EXPECT_EQ(run.count("Brake Horsepower"), 0);
  EXPECT_EQ(run.count("Altitude for Calculations (FT)?"), 1);
  EXPECT_TRUE(run.shows(kAnother + "n"));
}

TEST(MainLoop, OnlyAnExactNEndsTheProgram) {
  for (const char* answer : {"no", "No", "NO", "y", "x", ""}) {
    ProgramRun run(" " + kGliderPass + answer + "\n" + kGliderPass + "N\n");
    EXPECT_EQ(run.status, kExitNormal) << answer;
    EXPECT_EQ(run.count(kKind.substr(0, 20)), 2) << answer;
  }
}

TEST(MainLoop, ALaterPassStartsWithTheHintLineAndTheQuestionOnRowFour) {
  ProgramRun run(" " + kGliderPass + "y\n" + kGliderPass + "n\n", true);
  // The frame in which the second aircraft-kind question waits for its answer.
  const auto frame = std::find_if(run.t.script.frames.begin(), run.t.script.frames.end(), [](const Screen& s) {
    return rowText(s, 2).starts_with("To use");
  });
  ASSERT_NE(frame, run.t.script.frames.end());
  EXPECT_EQ(rowText(*frame, 1), "");
  EXPECT_EQ(rowText(*frame, 2), "To use the previously entered figures, hit ENTER for the value");
  EXPECT_EQ(cellAt(*frame, 2, 1).attr, 10);
  EXPECT_EQ(rowText(*frame, 3), "");
  EXPECT_EQ(rowText(*frame, 4), kKind.substr(0, kKind.size() - 1));
  EXPECT_EQ(cellAt(*frame, 4, 1).attr, 7);
}

TEST(MainLoop, ASecondPassOfEnterOnlyRepeatsTheDesign) {
  const std::string powered = "p\n" + std::string(12, '\n') + "n\n";
  ProgramRun run(" " + powered + "\n" + std::string(1 + 12, '\n') + "n\nn\n");
  EXPECT_EQ(run.count("Brake Horsepower"), 2);  // the empty answer repeats "p"
  EXPECT_EQ(run.count("Wing Area,S= 122.2  FT2"), 2);
}

TEST(MainLoop, AfterTheEndTheClosingPictureStaysWithoutItsLastRow) {
  ProgramRun run(" " + kGliderPass + "n\n");
  const Screen& s = run.t.console.screen;
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(rowText(s, 25), "");
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(run.t.script.finishes, 1);
}

TEST(MainLoop, TheEndOfTheInputIsABreak) {
  ProgramRun run(" \n40\n1.");
  EXPECT_EQ(run.status, kExitBreak);
  EXPECT_EQ(run.count("Max Lift Coefficient ( 1.4 for Laminar)? 1.*Break*"), 1);
}

TEST(MainLoop, AFailureEndsThePassWithTheReportAndNoClosingPicture) {
  // A powered pass with a negative efficiency factor.
  ProgramRun run(" p\n\n\n\n\n\n\n-1\n\n\n\n\n\n");
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.count("Illegal function call in module KORVANE1 at address 0021:0007"), 1);
  EXPECT_EQ(run.t.console.screen.mode, 0);
  EXPECT_EQ(rowText(run.t.console.screen, 1), "");  // the start-up mode again, no picture
}

// For the line on standard error: what the failing step computes and the entered
// figures it comes from, with the values of the pass.
TEST(MainLoop, AFailureOfTheModelLeavesWhatWasComputedFromWhat) {
  struct Case {
    const char* keys;
    const char* context;
  };
  const Case cases[] = {
      {" p\n\n\n\n\n\n\n-1\n\n\n\n\n\n", ", computing the effective span, Be, from B = 41.5, E = -1"},
      {" p\n\n\n\n\n\n\n\n\n\n\n\n150000\ny\n",
       ", computing the air density ratio at the altitude, Sigma, from ALT = 150000"},
  };
  for (const Case& c : cases) {
    ProgramRun run(c.keys);
    EXPECT_EQ(run.status, kExitFailure) << c.keys;
    EXPECT_EQ(run.outcome.failureContext, c.context);
    EXPECT_EQ(run.outcome.failureReport.rfind("Illegal function call in module KORVANE1 at address 00", 0), 0u);
  }
  EXPECT_EQ(failureContextOf(site::design(1), defaultParameters), ", computing the airspeed step of the table, Vstep");
  EXPECT_EQ(failureContextOf(site::textColourOutOfRange, defaultParameters), "");
}

}  // namespace
}  // namespace korvane
