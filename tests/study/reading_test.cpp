// What a new user reads: the figures to trust first, one unit a dimension, warnings for
// designs that cannot be right, numbers rounded for reading in 80 columns, charts that
// compare, and every symbol listed with its units.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "design/draft.h"
#include "study_support.h"

namespace korvane {
namespace {

using test::CommandRun;
using test::jsonOf;
using test::runCommand;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool fitsEightyColumns(const std::string& text) {
  for (const std::string& line : linesOf(text))
    if (line.size() > 80) return false;
  return true;
}

TEST(Quantities, EverySymbolWithItsUnitsInBothSystemsAndItsKindInEightyColumns) {
  const CommandRun run = runCommand({"quantities"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  EXPECT_TRUE(fitsEightyColumns(run.io.out)) << run.io.out;
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities()})
    for (const Quantity& q : group) EXPECT_NE(run.io.out.find("\n  " + std::string(q.symbol) + " "), std::string::npos) << q.symbol;
  for (const TextKey& k : textKeys()) EXPECT_NE(run.io.out.find("\n  " + std::string(k.name) + " "), std::string::npos);
  const nlohmann::json all = jsonOf(runCommand({"quantities", "--format", "json"}));
  const auto entry = [](const nlohmann::json& j, std::string_view symbol) {
    for (const auto& q : j["quantities"])
      if (q["symbol"] == symbol) return q;
    return nlohmann::json();
  };
  EXPECT_EQ(entry(all, "W")["unit"], (nlohmann::json{{"us", "LB"}, {"si", "kg"}}));
  EXPECT_EQ(entry(all, "BHP")["kind"], "powered");
  // A kind given lists only that kind's.
  const nlohmann::json glider = jsonOf(runCommand({"quantities", "--kind", "glider", "--format", "json"}));
  EXPECT_TRUE(entry(glider, "BHP").is_null());
  EXPECT_EQ(entry(glider, "LDcmax")["kind"], "glider");
  // The program's help points to it.
  EXPECT_EQ(runCommand({"quantities", "--format", "csv"}).status, 2);
}

// Every text key takes its values in any case, as kind does.
TEST(TextKeys, EveryValueIsAcceptedInAnyCase) {
  for (const auto& [given, lower] : std::vector<std::pair<std::string, std::string>>{
           {"construction=Composite", "construction=composite"},
           {"construction=WOOD-Fabric", "construction=wood-fabric"},
           {"gear=Retractable", "gear=retractable"},
           {"prop=Constant-Speed", "prop=constant-speed"}}) {
    SCOPED_TRACE(given);
    const CommandRun run = runCommand({"design", "--kind", "p", "--set", given, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.io.err;
    EXPECT_EQ(run.io.out, runCommand({"design", "--kind", "p", "--set", lower, "--format", "json"}).io.out);
  }
  EXPECT_EQ(runCommand({"design", "--units", "SI", "--format", "json"}).io.out,
            runCommand({"design", "--units", "si", "--format", "json"}).io.out);
}

// prop on a glider is said not to be used, as BHP is.
TEST(TextKeys, APropellerGivenForAGliderIsSaidNotToBeUsed) {
  const CommandRun run = runCommand({"design", "--set", "prop=constant-speed"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.io.err.find("not used: --set prop=constant-speed"), std::string::npos) << run.io.err;
}

}  // namespace
}  // namespace korvane
