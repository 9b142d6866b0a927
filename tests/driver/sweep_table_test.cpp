#include <gtest/gtest.h>

#include "base/failure.h"
#include "driver/driver.h"
#include "model/design.h"
#include "support/console_fixture.h"
#include "support/designs.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::ScriptedConsole;

// The table for a design, as the rows that scrolled past followed by those on screen.
std::vector<std::string> sweepTable(InputParameters in, std::string_view answer) {
  ScriptedConsole t(std::string(answer) + "\n", 12, test::DepartedRows::Kept);
  setTextColor(t.console, 7);
  OutputParameters out;
  computeDesign(in, out);
  offerSinkClimbSweep(t.console, in, out);
  std::vector<std::string> rows = test::departedText(t.console.screen);
  for (int r = 1; r < t.console.screen.cursorRow; ++r) rows.push_back(test::rowText(t.console.screen, r));
  return rows;
}

using test::gliderDefaults;

const std::vector<std::string> kHeading = {
    "",
    "Calculate sink & climb rate data and print to screen (Y/N)? y",
    "-------------------------------------------------------------",
    "Airspeed  Rate-of-Climb  Prop Eff.  Sink Rate  Reynolds No.",
    "  MPH         FPM                      FPM",
    "",
};

TEST(SweepTable, ThePoweredDefaultsFromTheStallSpeedToWhereTheClimbRunsOut) {
  const std::vector<std::string> rows = sweepTable(defaultParameters, "y");
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6), kHeading);
  EXPECT_EQ(rows[6], "   40.0       656.0        0.43         11.0        1066334");
  EXPECT_EQ(rows[7], rows[6]);  // after the first row the stepping comes back to 40
  EXPECT_EQ(rows[8], "   50.0       762.2        0.50         19.7        1332917");
  const std::vector<std::string> end(rows.end() - 3, rows.end());
  const std::vector<std::string> expected = {
      "  205.8         2.3        0.83       1285.4        5487064",
      "Performance rating parameter - FP= .1416502",
      "Kinetic Energy Parameter - WV2= 2.965596E+07  LB-MPH2",
  };
  EXPECT_EQ(end, expected);
}

TEST(SweepTable, AGliderRowLeavesThePropellerColumnBlank) {
  const std::vector<std::string> rows = sweepTable(gliderDefaults(), "y");
  EXPECT_EQ(rows[6], "   40.0        45.3                      1.8        1066334");
  const std::vector<std::string> end(rows.end() - 3, rows.end());
  const std::vector<std::string> expected = {
      "  218.9         0.0                     47.1        5834976",
      "Performance rating parameter - FP= .2201331",
      "Kinetic Energy Parameter - WV2= 3.353591E+07  LB-MPH2",
  };
  EXPECT_EQ(end, expected);
}

TEST(SweepTable, OnlyYAndUpperYPrintTheTable) {
  for (const char* answer : {"yes", "YES", "n", "N", "", "Y."}) {
    const std::vector<std::string> rows = sweepTable(defaultParameters, answer);
    ASSERT_EQ(rows.size(), 2u) << answer;
    EXPECT_EQ(rows[1] + (*answer ? "" : " "),
              std::string("Calculate sink & climb rate data and print to screen (Y/N)? ") + answer)
        << answer;
  }
}

TEST(SweepTable, AnAltitudeAboveTheModelFailsAfterTheHeading) {
  InputParameters in = defaultParameters;
  in.ALT = 150000.0f;
  ScriptedConsole t("y\n");
  OutputParameters out;
  computeDesign(in, out);
  const std::optional<Failure> f = test::failureOf([&] { offerSinkClimbSweep(t.console, in, out); });
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->code, FailureCode::IllegalFunctionCall);
  EXPECT_EQ(test::rowText(t.console.screen, 6), "");
  EXPECT_EQ(test::rowText(t.console.screen, 5), kHeading[4]);
  EXPECT_EQ(t.console.screen.cursorRow, 7);
}

TEST(SweepTable, ADesignWhoseClimbNeverRunsOutEndsWithAClearLine) {
  InputParameters in = gliderDefaults();
  in.Vmax = 1e12f;  // a drag area so small that the sink rate never catches up
  const std::vector<std::string> rows = sweepTable(in, "y");
  EXPECT_EQ(rows.back(), "Table stopped after 4000 rows: no speed found where the climb rate runs out.");
  // 40.0 twice, then on in steps of 10: the 4000th row.
  EXPECT_EQ(rows[rows.size() - 2].substr(0, 7), "40020.0");
}

TEST(SweepTable, AStallSpeedTheStepCannotReachEndsWithAClearLine) {
  InputParameters in = gliderDefaults();
  in.Vmax = 1e12f;
  in.Vs1 = 3e8f;  // above the speed from which adding 10 no longer changes it
  const std::vector<std::string> rows = sweepTable(in, "y");
  EXPECT_EQ(rows.back(), "Table stopped: the airspeed is too large for the 10 MPH step to change it.");
  EXPECT_EQ(rows[rows.size() - 2].substr(0, 1), "%");  // the one row, at Vs1, overflows its field
}

}  // namespace
}  // namespace korvane
