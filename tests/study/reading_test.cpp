// What a new user reads: the figures to trust first, one unit a dimension, warnings for
// designs that cannot be right, numbers rounded for reading in 80 columns, charts that
// compare, and every symbol listed with its units.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "design/draft.h"
#include "design/plausibility.h"
#include "study/validation.h"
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

// ---- plausibility

std::vector<std::string> checksOf(const nlohmann::json& warnings) {
  std::vector<std::string> names;
  for (const auto& w : warnings) names.push_back(w["check"]);
  return names;
}

// Each check: a line on standard error and an entry in the JSON, status unchanged;
// --strict refuses the design (status 2, nothing written).
TEST(Plausibility, EachCheckWarnsOnStandardErrorAndInTheJsonAndStrictRefuses) {
  // A plausible light aeroplane, moved one figure at a time.
  const std::vector<std::string> base = {"--kind", "powered", "W=1300", "B=40", "Vs1=45", "Vmax=115", "BHP=60", "E=0.8"};
  const auto command = [&](const std::vector<std::string>& given) {
    std::vector<std::string> args = {"design"};
    for (const std::string& a : given) {
      if (!a.starts_with("-") && a.find('=') != std::string::npos && args.back() != "--kind") args.push_back("--set");
      args.push_back(a);
    }
    return args;
  };
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    std::vector<std::string> given;
    std::string check;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           // Square metres typed into a US file, and square feet into an SI one.
           {with({"S=14"}), "area_units", "S 14 FT2 gives CLmax 17.93, beyond any wing; as 14 m2 (150.7 FT2) it would give 1.666: is S in m2?"},
           {{"--kind", "p", "--units", "si", "W=590", "B=12", "Vs1=72", "S=130"}, "area_units", "S 130 m2 gives CLmax 0.1816, beyond any wing; as 130 FT2 (12.08 m2) it would give 1.955: is S in FT2?"},
           {with({"Vs1=120"}), "stall_above_top_speed", "the stall speed Vs1 120 MPH is not below Vmax 115 MPH"},
           {with({"E=1.2"}), "beyond_calculator", "the calculator's minimum sink is below the stall: Vmins 41.93 MPH < Vs1 45 MPH, CLmins 1.614 > CLmax 1.4"},
           // The calculator's wing loading is CLmax Vs1^2 / 391 whatever the weight.
           {with({"Vs1=110", "Vmax=200"}), "wing_loading", "W/S 43.32 LB/FT2 is above any powered aircraft's (2 to 40 LB/FT2)"},
           {with({"W=9000"}), "span_loading", "W/B 225 LB/FT is above any powered aircraft's (5 to 130 LB/FT)"},
           {with({"B=150"}), "aspect_ratio", "AR 125.5 is above any powered aircraft's (2.5 to 40)"},
           {with({"BHP=20"}), "power_loading", "W/BHP 65 LB/HP is above any powered aircraft's (3 to 40 LB/HP)"},
           {with({"CLmaxf=4.5"}), "lift_coefficient", "CLmaxf 4.5 is beyond any wing with flaps"}}) {
    SCOPED_TRACE(c.check);
    std::vector<std::string> json = command(c.given);
    json.insert(json.end(), {"--format", "json"});
    const CommandRun run = runCommand(json);
    ASSERT_EQ(run.status, 0) << run.io.err;
    const std::vector<std::string> checks = checksOf(jsonOf(run)["warnings"]);
    EXPECT_NE(std::find(checks.begin(), checks.end(), c.check), checks.end()) << run.io.err;
    EXPECT_EQ(std::count(run.io.err.begin(), run.io.err.end(), '\n'), static_cast<long>(checks.size()));
    EXPECT_NE(run.io.err.find("korvane design: warning: " + c.says), std::string::npos) << run.io.err;
    std::vector<std::string> strict = command(c.given);
    strict.push_back("--strict");
    const CommandRun refused = runCommand(strict);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.io.out, "");
    EXPECT_TRUE(refused.io.err.starts_with("korvane design: --strict: ")) << refused.io.err;
  }
  std::vector<std::string> plausible = command(base);
  plausible.insert(plausible.end(), {"--strict", "--format", "json"});
  const CommandRun run = runCommand(plausible);
  ASSERT_EQ(run.status, 0) << run.io.err;
  EXPECT_EQ(run.io.err, "");
  EXPECT_TRUE(jsonOf(run)["warnings"].empty());
}

// A study says each check once, with how many designs have it and the first; its JSON
// ends with them; --strict refuses before a row is written.
TEST(Plausibility, AStudyCountsEachCheckOnceAndStrictWritesNothing) {
  const std::vector<std::string> study = {"study", "--kind", "powered", "--set", "W=1300", "--set", "Vs1=45",
                                          "--set", "Vmax=115", "--set", "BHP=60", "--set", "E=0.8",
                                          "--vary", "B=10:40:10", "--format", "json"};
  const CommandRun run = runCommand(study);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.io.err, "korvane study: warning: AR 0.5577 is below any powered aircraft's (2.5 to 40) "
                        "(2 of 4 designs; the first: B = 10 FT)\n");
  const nlohmann::json warnings = jsonOf(run)["warnings"];
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0]["designs"], 2);
  EXPECT_EQ(warnings[0]["first_row"], 1);
  std::vector<std::string> strict = study;
  strict.push_back("--strict");
  const CommandRun refused = runCommand(strict);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.io.out, "");
}

// The ranges hold every aircraft of the validation data set: a real aircraft is never
// called implausible. (A record's Vmax, where it is not published, is the dialogue's
// default, and the calculator's minimum sink lies below most designs' stall: those two
// checks are of the design as entered, not of the aircraft.)
TEST(Plausibility, NoAircraftOfTheValidationSetIsOutsideARange) {
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/data/validation/aircraft.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<ValidationDesign> designs = validationDesigns(text.str(), "aircraft.json");
  ASSERT_GE(designs.size(), 20u);
  for (const ValidationDesign& d : designs) {
    const DesignResult r = evaluateDesign(finishDesign(d.draft), false);
    for (const Warning& w : plausibilityWarnings(r, true, UnitSystem::Us))
      EXPECT_TRUE(w.check->name == "beyond_calculator" || w.check->name == "stall_above_top_speed")
          << d.aircraft << ": " << w.message;
  }
}

}  // namespace
}  // namespace korvane
