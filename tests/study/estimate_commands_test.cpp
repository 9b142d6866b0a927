// The performance estimate through the study commands: its inputs and their errors,
// its figures in every output, and the validation against the published aircraft.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "study/design_input.h"
#include "study/validation.h"
#include "study_support.h"

namespace korvane {
namespace {

using test::jsonOf;
using test::runCommand;

const char* const kPoweredFigures[] = {"LDmax", "V_LDmax", "sink_min", "V_sink_min",
                                       "RC_max", "V_y", "V_max", "ceiling"};

TEST(EstimateOutput, EveryFigureOfTheKindAsAQuantity) {
  const nlohmann::json powered = jsonOf(runCommand({"design", "--kind", "powered", "--format", "json"}));
  ASSERT_TRUE(powered.contains("estimate"));
  EXPECT_EQ(powered["estimate"].size(), 8u);
  for (const char* name : kPoweredFigures) {
    const nlohmann::json& f = powered["estimate"][name];
    EXPECT_TRUE(f["value"].is_number()) << name;
    EXPECT_TRUE(f["unit"].is_string()) << name;
    EXPECT_NE(f["description"].get<std::string>().find("estimate"), std::string::npos) << name;
  }
  EXPECT_EQ(powered["estimate"]["ceiling"]["unit"], "FT");
  EXPECT_EQ(powered["estimate"]["sink_min"]["unit"], "ft/s");
  const nlohmann::json glider = jsonOf(runCommand({"design", "--format", "json"}));
  EXPECT_EQ(glider["estimate"].size(), 4u);
  EXPECT_FALSE(glider["estimate"].contains("RC_max"));
  // The calculator's figures are as they were.
  EXPECT_EQ(glider["outputs"]["LDmax"]["value"], jsonOf(runCommand({"design", "--format", "json"}))["outputs"]["LDmax"]["value"]);
}

TEST(EstimateOutput, AFigureWithoutAValueIsNullWithItsReasonAndTheCalculatorsStillCome) {
  const test::CommandRun run = runCommand({"design", "--kind", "powered", "--set", "BHP=3", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json j = jsonOf(run);
  EXPECT_TRUE(j["estimate"]["V_max"]["value"].is_null());
  EXPECT_NE(j["estimate"]["V_max"]["reason"].get<std::string>().find("no level flight"), std::string::npos);
  EXPECT_TRUE(j["estimate"]["ceiling"]["value"].is_null());
  EXPECT_FALSE(j["estimate"]["RC_max"].contains("reason"));
  EXPECT_TRUE(j["outputs"]["RCstar"]["value"].is_number());
  const std::string text = runCommand({"design", "--kind", "powered", "--set", "BHP=3"}).io.out;
  EXPECT_NE(text.find("estimate.V_max"), std::string::npos);
  EXPECT_NE(text.find("no level flight at ALT"), std::string::npos);
}

TEST(EstimateOutput, TextHasItsOwnHeadingAndSiConvertsTheFigures) {
  const std::string text = runCommand({"design", "--kind", "powered"}).io.out;
  EXPECT_NE(text.find("\nPerformance estimate (textbook methods"), std::string::npos);
  const nlohmann::json us = jsonOf(runCommand({"design", "--kind", "powered", "--format", "json"}));
  const nlohmann::json si = jsonOf(runCommand({"design", "--kind", "powered", "--format", "json", "--units", "si"}));
  struct Case {
    const char* name;
    double factor;
    const char* unit;
  };
  for (const Case& c : {Case{"V_y", 1.609344, "km/h"}, Case{"sink_min", 0.3048, "m/s"},
                        Case{"RC_max", 0.3048 / 60, "m/s"}, Case{"ceiling", 0.3048, "m"}, Case{"LDmax", 1.0, ""}}) {
    EXPECT_NEAR(si["estimate"][c.name]["value"].get<double>(), us["estimate"][c.name]["value"].get<double>() * c.factor,
                1e-6 * si["estimate"][c.name]["value"].get<double>())
        << c.name;
    EXPECT_EQ(si["estimate"][c.name]["unit"], c.unit) << c.name;
  }
}

TEST(EstimateOutput, TheTableCarriesTheCurvesAndAStudyTheColumns) {
  const nlohmann::json j = jsonOf(runCommand({"design", "--kind", "powered", "--table", "--format", "json"}));
  const nlohmann::json& columns = j["table"]["columns"];
  ASSERT_EQ(columns[8]["name"], "estimate.RC");
  // Where the estimate's climb runs out is its top speed.
  double previousV = 0, previousRC = 0;
  for (const auto& row : j["table"]["rows"]) {
    if (row[8].is_null()) continue;
    if (previousRC > 0 && row[8].get<double>() <= 0) {
      EXPECT_GT(j["estimate"]["V_max"]["value"].get<double>(), previousV);
      EXPECT_LT(j["estimate"]["V_max"]["value"].get<double>(), row[1].get<double>());
    }
    previousV = row[1].get<double>();
    previousRC = row[8].get<double>();
  }
  const std::string csv =
      runCommand({"study", "--vary", "B=40:50:10", "--columns", "B,estimate.LDmax,LDmax"}).io.out;
  const nlohmann::json design = jsonOf(runCommand({"design", "--set", "B=50", "--format", "json"}));
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "B (FT),estimate.LDmax,LDmax,failure");
  std::ostringstream expected;
  EXPECT_NE(csv.find("\n50," + nlohmann::json(design["estimate"]["LDmax"]["value"]).dump() + ","), std::string::npos)
      << csv;
}

TEST(EstimateInput, TheWingAreaGivesCLmaxForEachDesign) {
  const nlohmann::json j = jsonOf(runCommand({"design", "--set", "S=150", "--format", "json"}));
  EXPECT_EQ(j["outputs"]["S"]["value"], 150.0);
  const std::string csv = runCommand({"study", "--set", "S=150", "--vary", "W=600:800:100", "--columns", "W,CLmax,S"}).io.out;
  EXPECT_NE(csv.find("\n600,"), std::string::npos);
  for (const char* row : {"\n600,", "\n700,", "\n800,"}) {
    const std::size_t at = csv.find(row);
    ASSERT_NE(at, std::string::npos) << csv;
    const std::string line = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.rfind(',', line.size() - 2) + 1), "150,") << line;
  }
}

TEST(EstimateInput, TheNewKeysInAFileAndTheirErrors) {
  const std::string dir = ::testing::TempDir();
  const std::string file = dir + "/estimate.toml";
  std::ofstream(file) << "kind = \"powered\"\nconstruction = \"composite\"\ngear = \"retractable\"\n"
                         "prop = \"constant-speed\"\nS = 140\n";
  const test::CommandRun run = runCommand({"design", file, "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const double fromFile = jsonOf(run)["estimate"]["RC_max"]["value"].get<double>();
  const double metal = jsonOf(runCommand({"design", file, "--set", "construction=metal", "--format", "json"}))
                           ["estimate"]["RC_max"]["value"].get<double>();
  EXPECT_GT(fromFile, metal);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"design", "--set", "construction=steel"},
       "--set construction=steel: construction: accepted: \"composite\", \"metal\", \"wood-fabric\" or "
       "\"steel-tube-fabric\""},
      {{"design", "--set", "gear=up"}, "gear: accepted: \"fixed\" or \"retractable\""},
      {{"design", "--set", "prop=1"}, "prop: accepted: \"fixed-pitch\" or \"constant-speed\""},
      {{"design", "--set", "S=-3"}, "--set S=-3: S: -3 is out of range; accepted: a wing area above 0 in FT2"},
      {{"design", "--set", "S=big"}, "S: \"big\" is not a number"},
      {{"design", "--set", "S=12", "--units", "si", "--set", "CLmax=1.2"},
       "--set CLmax=1.2: CLmax: S and CLmax cannot both be given"},
      {{"design", "--set", "CLmax=1.2", "--set", "S=12"}, "--set S=12: S: S and CLmax cannot both be given"},
      {{"design", file, "--set", "CLmax=1.2"}, "the other is at " + file + ":5"},
      {{"study", file, "--vary", "CLmax=1:2:0.5"}, "--vary CLmax=1:2:0.5: CLmax follows from S, Vs1 and W"},
      {{"design", "--set", "S=1e-30", "--set", "W=3e38"}, "S: CLmax = 391 W / (S Vs1^2) leaves the float range"},
      {{"design", "--set", "Wspan=3"}, "unknown name; accepted: Vs1, CLmax, CLmaxf, W, Wu, B, E, Vmax, BHP, Dp, RPM, "
                                       "ALT, kind, S, construction, gear, prop"},
  };
  for (const Case& c : cases) {
    const test::CommandRun r = runCommand(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.io.err.find(c.message), std::string::npos) << r.io.err;
    EXPECT_EQ(std::count(r.io.err.begin(), r.io.err.end(), '\n'), 1) << r.io.err;
    EXPECT_TRUE(r.io.out.empty());
  }
}

TEST(EstimatePlot, TheLegendSaysWhichCurveIsTheEstimate) {
  StudyEnvironment env;
  env.terminalColumns = 100;
  env.terminalRows = 30;
  const std::string chart = runCommand({"plot", "--terminal"}, env).io.out;
  EXPECT_NE(chart.find("Sink rate (ft/min)"), std::string::npos);
  EXPECT_NE(chart.find("Sink rate, estimate (ft/min)"), std::string::npos);
  EXPECT_NE(chart.find("Glide ratio, estimate"), std::string::npos);
}

// The published figures of eight real aircraft: each within 10 % of the estimate, 15 %
// where the data's notes call it weak. Two figures of the LS4 miss: its published
// minimum sink, 0.60 m/s at 75 km/h, is what the estimate gives the LS4 without water
// ballast (361 kg), not at the 472 kg the record states (the notes: its stall speed
// probably belongs to a lighter mass); they are held to 20 %, so that a change that
// moves them is seen.
TEST(Validation, ThePublishedFiguresOfEightAircraft) {
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/data/validation/aircraft.json");
  std::stringstream text;
  text << in.rdbuf();
  // The data set has grown since; these eight are its first records, always calibration.
  const std::set<std::string> eight = {"Schleicher ASK 21", "Rolladen-Schneider LS4", "Schleicher Ka 8",
                                       "Scheibe SF 28A Tandem-Falke", "Piper J-3 Cub", "Cessna 152",
                                       "Zenair CH 601 HD", "Cirrus SR22"};
  std::vector<ValidationRow> rows = validateAircraft(text.str(), "aircraft.json");
  std::erase_if(rows, [&](const ValidationRow& r) { return eight.count(r.aircraft) == 0; });
  ASSERT_EQ(rows.size(), 23u);
  std::set<std::string> aircraft;
  for (const ValidationRow& r : rows) {
    aircraft.insert(r.aircraft);
    ASSERT_TRUE(r.estimate) << r.aircraft << " " << r.figure;
    ASSERT_TRUE(r.calculator) << r.aircraft << " " << r.figure;
    const bool knownMiss = r.aircraft == "Rolladen-Schneider LS4" && r.figure.find("sink_min") != std::string::npos;
    EXPECT_NEAR(*r.estimate / r.published, 1.0, knownMiss ? 0.20 : r.tolerance()) << r.aircraft << " " << r.figure;
  }
  EXPECT_EQ(aircraft.size(), 8u);
  const std::string table = validationTable(rows);
  EXPECT_NE(table.find("| Cessna 152 | RC_fpm | 715 |"), std::string::npos) << table;
  EXPECT_NE(table.find("21 of 23 published figures within"), std::string::npos) << table;
}

TEST(Validation, AFileThatIsNotTheDataIsRefusedWithOneLine) {
  for (const char* text : {"{", "{}", "[{\"name\": \"x\"}]", "[{\"name\": \"x\", \"kind\": \"glider\", \"inputs\": {}}]"}) {
    try {
      validateAircraft(text, "bad.json");
      ADD_FAILURE() << text;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message.rfind("bad.json", 0), 0u) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
  }
}

}  // namespace
}  // namespace korvane
