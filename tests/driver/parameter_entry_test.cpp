#include <gtest/gtest.h>

#include "driver/driver.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

struct KindCase {
  const char* answer;
  const char* kindBefore;
  const char* kindAfter;
  float glider;
};

TEST(AircraftKind, OnlyTheFirstCharacterOfTheLastNonEmptyAnswerCounts) {
  const KindCase cases[] = {
      {"", "g", "g", 1.0f},          {"G", "p", "G", 1.0f},       {"Glider", "p", "Glider", 1.0f},
      {"P", "g", "P", 0.0f},         {"p", "g", "p", 0.0f},       {"Powered", "g", "Powered", 0.0f},
      {"x", "g", "x", 0.0f},         {"1", "g", "1", 0.0f},       {"", "p", "p", 0.0f},
  };
  for (const KindCase& k : cases) {
    ScriptedConsole t(std::string(k.answer) + "\n");
    DesignSession session;
    session.kindAnswer = k.kindBefore;
    askAircraftKind(t.console, session);
    EXPECT_EQ(session.kindAnswer, k.kindAfter) << k.answer;
    EXPECT_EQ(session.input.glider, k.glider) << k.answer;
  }
}

TEST(AircraftKind, TheFirstTypedCharacterStandsInColumn55) {
  ScriptedConsole t("g\n");
  DesignSession session;
  askAircraftKind(t.console, session);
  EXPECT_EQ(rowText(t.console.screen, 1), "Are you designing a Glider or Powered aircraft (G/P)? g");
  EXPECT_EQ(cellAt(t.console.screen, 1, 55).ch, 'g');
}

// Runs enterParameters on `keys` and gives the screen rows it wrote.
std::vector<std::string> entryRows(ScriptedConsole& t, InputParameters& in) {
  enterParameters(t.console, in);
  std::vector<std::string> rows;
  for (int r = 1; r < t.console.screen.cursorRow; ++r) rows.push_back(rowText(t.console.screen, r));
  return rows;
}

TEST(ParameterEntry, AGliderPassAsksNinePromptsAndSetsThePropulsionValues) {
  ScriptedConsole t(std::string(9, '\n'));
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  const std::vector<std::string> expected = {
      "Enter the following parameters either known or desired!",
      "-------------------------------------------------------",
      "",
      "Stall Speed, no Flaps (MPH)?",
      "Max Lift Coefficient ( 1.4 for Laminar)?",
      "...with Flaps (1.4 * CLmax)?",
      "Gross Weight (LBS)?",
      "Usefull Load (LBS)?",
      "Wing Span (FT)?",
      "Aircraft Efficiency factor (1.0-1.5_gliders,0.75_power)?",
      "Max level speed (Speed of maximum L/D for gliders)(MPH)?",
      "Altitude for Calculations (FT)?",
  };
  EXPECT_EQ(entryRows(t, in), expected);
  EXPECT_EQ(in.BHP, 1.0f);
  EXPECT_EQ(in.RPM, 1.0f);
  EXPECT_EQ(in.Dp, 0.01f);
  EXPECT_EQ(in.Vs1, 40.0f);
}

TEST(ParameterEntry, APoweredPassAsksTheThreePropulsionPromptsToo) {
  ScriptedConsole t(std::string(12, '\n'));
  InputParameters in = defaultParameters;
  const std::vector<std::string> rows = entryRows(t, in);
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[11], "Brake Horsepower of Engine ?");
  EXPECT_EQ(rows[12], "Propeller Diameter (inches)?");
  EXPECT_EQ(rows[13], "Propellor Speed (RPM)?");
  EXPECT_EQ(in.BHP, 33.0f);
  EXPECT_EQ(in.Dp, 30.0f);
  EXPECT_EQ(in.RPM, 5000.0f);
}

TEST(ParameterEntry, ZeroInAnyFormKeepsTheValueAndNegativesAreStored) {
  // Vs1 "0", CLmax "0.0", CLmaxf "-0", W empty, Wu "  ", B "-5", then the rest.
  ScriptedConsole t("0\n0.0\n-0\n\n  \n-5\n\n\n7\n\n\n\n");
  InputParameters in = defaultParameters;
  enterParameters(t.console, in);
  EXPECT_EQ(in.Vs1, 40.0f);
  EXPECT_EQ(in.CLmax, 1.4f);
  EXPECT_EQ(in.CLmaxf, 1.9f);
  EXPECT_EQ(in.W, 700.0f);
  EXPECT_EQ(in.Wu, 190.0f);
  EXPECT_EQ(in.B, -5.0f);
  EXPECT_EQ(in.BHP, 7.0f);
}

TEST(ParameterEntry, GliderValuesStayForALaterPoweredPass) {
  ScriptedConsole t(std::string(9 + 12, '\n'));
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  enterParameters(t.console, in);
  in.glider = 0.0f;
  enterParameters(t.console, in);
  EXPECT_EQ(in.BHP, 1.0f);
  EXPECT_EQ(in.Dp, 0.01f);
  EXPECT_EQ(in.RPM, 1.0f);
}

TEST(ParameterEntry, ARefusedEntryIsAnsweredAndAskedAgain) {
  ScriptedConsole t("12A\n1E39\n45\n");
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  t.addKeys(std::string(8, '\n'));
  const std::vector<std::string> rows = entryRows(t, in);
  const std::vector<std::string> expected = {
      "Stall Speed, no Flaps (MPH)? 12A", "", "Redo from start",
      "Stall Speed, no Flaps (MPH)? 1E39", "", "Overflow", "Redo from start",
      "Stall Speed, no Flaps (MPH)? 45",
  };
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 11), expected);
  EXPECT_EQ(in.Vs1, 45.0f);
}

}  // namespace
}  // namespace korvane
