// The values of `design --format json` are the floats the dialogue stores and shows:
// the same design entered in the dialogue, in process, and given to the command.
#include <gtest/gtest.h>

#include <cstring>

#include "console/number_format.h"
#include "driver/driver.h"
#include "model/design.h"
#include "design/units.h"
#include "study_support.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;

struct Entry {
  const char* symbol;
  const char* text;
};

struct Case {
  const char* name;
  bool glider;
  std::vector<Entry> entries;  // what differs from the defaults
};

const Case kCases[] = {
    {"default glider", true, {}},
    {"default powered", false, {}},
    {"light aircraft", false,
     {{"Vs1", "50"}, {"CLmax", "1.5"}, {"CLmaxf", "2"}, {"W", "1600"}, {"Wu", "550"}, {"B", "33"},
      {"E", "0.75"}, {"Vmax", "130"}, {"BHP", "110"}, {"Dp", "70"}, {"RPM", "2700"}, {"ALT", "3000"}}},
    {"sailplane", true,
     {{"Vs1", "38"}, {"CLmax", "1.3"}, {"W", "900.5"}, {"B", "49.2"}, {"E", "1.1"}, {"Vmax", "60"}}},
    {"slow stall, odd figures", false, {{"Vs1", "5"}, {"W", "333.3"}, {"E", "0.815"}, {"ALT", "7777.7"}}},
};

bool powered(const Case& c) { return !c.glider; }

// The prompts in the dialogue's order; a default is kept with ENTER alone.
std::string dialogueKeys(const Case& c) {
  std::string keys = c.glider ? "g\n" : "p\n";
  for (const Quantity& q : inputQuantities()) {
    if (c.glider && q.shown == Shown::Powered) continue;
    std::string text;
    for (const Entry& e : c.entries)
      if (q.symbol == e.symbol) text = e.text;
    keys += text + "\n";
  }
  return keys + "y\n";
}

std::vector<std::string> commandArgs(const Case& c) {
  std::vector<std::string> args = {"design", "--format", "json", "--table", "--kind", c.glider ? "glider" : "powered"};
  for (const Entry& e : c.entries) {
    args.emplace_back("--set");
    args.push_back(std::string(e.symbol) + "=" + e.text);
  }
  return args;
}

struct DialoguePass {
  ScriptedConsole t;
  DesignSession session;
  std::vector<std::string> rows;  // everything the pass showed, in order
};

void runPass(DialoguePass& d, const Case& c) {
  d.t.addKeys(dialogueKeys(c));
  d.t.console.screen.keepDepartedRows = true;
  setTextColor(d.t.console, 7);
  askAircraftKind(d.t.console, d.session);
  enterParameters(d.t.console, d.session.input);
  computeDesign(d.session.input, d.session.output);
  offerSinkClimbSweep(d.t.console, d.session.input, d.session.output);
  d.rows = test::departedText(d.t.console.screen);
  for (int r = 1; r < d.t.console.screen.cursorRow; ++r) d.rows.push_back(test::rowText(d.t.console.screen, r));
}

// The table's rows as the dialogue printed them: between the heading and FP.
std::vector<std::string> printedRows(const std::vector<std::string>& rows) {
  std::vector<std::string> table;
  bool inTable = false;
  for (const std::string& r : rows) {
    if (r.starts_with("Performance rating")) break;
    if (inTable && !r.empty()) table.push_back(r);
    if (r.starts_with("  MPH")) inTable = true;
  }
  return table;
}

// The JSON's value, read back from the unit it is written in (a rate in ft/min, the
// calculator's sink too), is the dialogue's float.
::testing::AssertionResult sameFloat(const nlohmann::json& value, float expected, std::string_view what,
                                     Dimension d = Dimension::None) {
  if (!value.is_number()) return ::testing::AssertionFailure() << what << " is not a number: " << value;
  const float got = fromUnits(value.get<double>(), d, UnitSystem::Us).value_or(NAN);
  if (std::memcmp(&got, &expected, sizeof got) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << got << " against the dialogue's " << expected;
}

TEST(DialogueMatch, TheJsonValuesAreTheDialoguesFloatsBitForBit) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DialoguePass d;
    runPass(d, c);
    const test::CommandRun run = test::runCommand(commandArgs(c));
    ASSERT_EQ(run.status, 0) << run.io.err;
    const nlohmann::json j = test::jsonOf(run);
    EXPECT_EQ(j["kind"], c.glider ? "glider" : "powered");
    std::size_t shown = 0;
    for (const Quantity& q : inputQuantities()) {
      if (!shownFor(q, c.glider)) {
        EXPECT_FALSE(j["inputs"].contains(std::string(q.symbol))) << q.symbol;
        continue;
      }
      EXPECT_TRUE(sameFloat(j["inputs"][std::string(q.symbol)]["value"], d.session.input.*q.input, q.symbol));
      ++shown;
    }
    EXPECT_EQ(j["inputs"].size(), shown);
    for (const Quantity& q : outputQuantities()) {
      if (!shownFor(q, c.glider)) continue;
      EXPECT_TRUE(sameFloat(j["outputs"][std::string(q.symbol)]["value"], d.session.output.*q.output, q.symbol,
                            q.dimension));
    }
    const nlohmann::json& figures = j["table"]["figures"];
    EXPECT_TRUE(sameFloat(figures["FP"]["value"], d.session.output.FP, "FP"));
    EXPECT_TRUE(sameFloat(figures["WV2"]["value"], d.session.output.WV2, "WV2"));

    // Each row of the JSON table, through the dialogue's row pattern, is the printed row.
    const std::vector<std::string> printed = printedRows(d.rows);
    const nlohmann::json& rows = j["table"]["rows"];
    ASSERT_GE(printed.size(), 3u);
    ASSERT_EQ(rows.size(), printed.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
      EXPECT_EQ(rows[i][0], i + 1);  // the row's place in the table
      std::vector<float> values;
      for (std::size_t k = 1; k <= (powered(c) ? 5u : 4u); ++k) {
        const Dimension dim = findTableColumn(j["table"]["columns"][k]["name"].get<std::string>())->dimension;
        values.push_back(fromUnits(rows[i][k].get<double>(), dim, UnitSystem::Us).value_or(NAN));
      }
      std::string text = formatPattern(powered(c) ? "#####.#      ####.#       ##.##       ####.#       ########"
                                                  : "#####.#      ####.#                   ####.#       ########",
                                       values);
      EXPECT_EQ(text, printed[i]) << "row " << i;
    }
  }
}

}  // namespace
}  // namespace korvane
