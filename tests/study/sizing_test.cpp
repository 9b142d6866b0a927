// solve and size in process: targets reached (checked on the design command's own
// figures), targets out of reach, the sizing's failures, and the command lines refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "study_support.h"

namespace korvane {
namespace {

using test::jsonOf;
using test::runCommand;
using test::TempDir;

std::string example(const std::string& name) { return std::string(KORVANE_SOURCE_DIR) + "/examples/" + name; }

// The value of a figure in `design --table --format json` of `args`.
double designFigure(std::vector<std::string> args, const std::string& symbol) {
  args.insert(args.begin(), "design");
  for (const char* a : {"--table", "--format", "json"}) args.emplace_back(a);
  const auto run = runCommand(args);
  EXPECT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json j = jsonOf(run);
  for (const char* group : {"inputs", "outputs"})
    if (j[group].contains(symbol)) return j[group][symbol]["value"].get<double>();
  if (symbol.starts_with("estimate.")) return j["estimate"][symbol.substr(9)]["value"].get<double>();
  return j["table"]["figures"][symbol]["value"].get<double>();
}

struct Target {
  std::string file, forName, target;
};

TEST(Solve, ReachesEachTargetToSixDigitsOnTheDesignItGives) {
  const Target cases[] = {
      {"motor_glider.toml", "B=40:60", "LDmax=22"},
      {"motor_glider.toml", "W", "RSmin=200"},
      {"motor_glider.toml", "BHP=40:120", "RCcmax=700"},
      {"motor_glider.toml", "Vs1=35:60", "Vso=40"},
      {"sailplane.toml", "B=12:20", "LDcmax=55"},
      {"sailplane.toml", "S=8:14", "Vso=70"},
      {"trainer.toml", "BHP=80:200", "estimate.V_max=140"},
      {"trainer.toml", "B=28:40", "AR=7"},
      {"trainer.toml", "BHP=80:200", "estimate.takeoff_50ft=1500"},
  };
  for (const Target& c : cases) {
    SCOPED_TRACE(c.file + " --for " + c.forName + " --target " + c.target);
    const auto run = runCommand({"solve", example(c.file), "--for", c.forName, "--target", c.target, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.io.err;
    const nlohmann::json j = jsonOf(run);
    const std::string figure = c.target.substr(0, c.target.find('='));
    const double target = std::stod(c.target.substr(c.target.find('=') + 1));
    EXPECT_EQ(j["figure"]["name"], figure);
    // The parameter as solve gives it, on the design command: the figure is the target's.
    const std::string set = j["parameter"].get<std::string>() + "=" + j["value"].dump();
    const double reached = designFigure({example(c.file), "--set", set}, figure);
    EXPECT_NEAR(reached, target, 5e-6 * std::fabs(target));
    EXPECT_DOUBLE_EQ(reached, j["figure"]["value"].get<double>());
  }
}

TEST(Solve, SaysWhenATargetIsOutOfReachAndWhichEndComesClosest) {
  const struct {
    std::vector<std::string> args;
    std::string closest;
  } cases[] = {
      {{"--for", "B=40:60", "--target", "LDmax=60"}, "B = 60 FT comes closest"},
      {{"--for", "B=40:60", "--target", "LDmax=5"}, "B = 40 FT comes closest"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"solve", example("motor_glider.toml")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runCommand(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.io.err.find("cannot be reached with B from 40 FT to 60 FT"), std::string::npos) << run.io.err;
    EXPECT_NE(run.io.err.find(c.closest), std::string::npos) << run.io.err;
    EXPECT_EQ(run.io.out, "");
  }
}

TEST(Size, ReportsTheOptimumItsActiveLimitsAndTheirSensitivities) {
  TempDir dir;
  const std::string out = (dir.path / "best.toml").string();
  const auto run = runCommand({"size", example("trainer.toml"), "--free", "B=26:40", "--free", "BHP=70:160",
                               "--minimise", "BHP", "--require", "RCcmax>=800", "--require", "AR<=8",
                               "--require", "Vso<=60", "--format", "json", "--out", out});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json j = jsonOf(run);
  EXPECT_EQ(j["objective"]["name"], "BHP");
  EXPECT_EQ(j["objective"]["unit"], "HP");
  EXPECT_EQ(j["free"]["BHP"], j["objective"]["value"]);
  ASSERT_EQ(j["constraints"].size(), 3u);
  // Climb and aspect ratio hold the power down; the stall speed is far from its limit.
  EXPECT_TRUE(j["constraints"][0]["active"]);
  EXPECT_TRUE(j["constraints"][1]["active"]);
  EXPECT_FALSE(j["constraints"][2]["active"]);
  // Relaxing an active limit by 1 % lowers the power needed.
  for (int i = 0; i < 2; ++i)
    EXPECT_LT(j["constraints"][i]["relaxed_objective"].get<double>(), j["objective"]["value"].get<double>());
  EXPECT_GT(j["evaluations"].get<int>(), 0);
  // The design file written is the optimum: design reads it back to the same figures.
  EXPECT_DOUBLE_EQ(designFigure({out}, "BHP"), j["objective"]["value"].get<double>());
  EXPECT_DOUBLE_EQ(designFigure({out}, "RCcmax"), j["constraints"][0]["value"].get<double>());
  EXPECT_GE(designFigure({out}, "RCcmax"), 800);
  EXPECT_LE(designFigure({out}, "AR"), 8);
  EXPECT_DOUBLE_EQ(designFigure({out}, "B"), j["design"]["B"].get<double>());
}

TEST(Size, FreesTheWingAreaAndSixParameters) {
  TempDir dir;
  const std::string out = (dir.path / "best.toml").string();
  const auto run = runCommand({"size", example("sailplane.toml"), "--free", "S=8:14", "--free", "B=12:18",
                               "--free", "W=300:525", "--free", "E=0.8:0.9", "--free", "Vmax=90:110",
                               "--free", "Vs1=60:80", "--maximise", "LDcmax", "--require", "AR<=25",
                               "--require", "Vso<=72", "--format", "json", "--out", out});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json j = jsonOf(run);
  EXPECT_TRUE(j["design"].contains("S"));
  EXPECT_FALSE(j["design"].contains("CLmax"));
  EXPECT_LE(designFigure({out}, "AR"), 25);
  EXPECT_LE(designFigure({out}, "Vso"), 72);
  EXPECT_DOUBLE_EQ(designFigure({out}, "LDcmax"), j["objective"]["value"].get<double>());
}

TEST(Size, FailsHonestly) {
  const std::string file = example("motor_glider.toml");
  // No design meets the requirements: status 1, one line naming what the closest fails.
  auto run = runCommand({"size", file, "--free", "B=40:60", "--maximise", "LDmax", "--require", "LDmax>=80"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.io.out, "");
  EXPECT_NE(run.io.err.find("no design in the ranges given meets every requirement; the closest fails LDmax>=80"),
            std::string::npos)
      << run.io.err;
  // Designs the model cannot compute in part of the range count as infeasible, and say so.
  run = runCommand({"size", file, "--free", "CLmaxf=-1:2.5", "--minimise", "Vso", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  EXPECT_NE(run.io.err.find("cannot be computed"), std::string::npos) << run.io.err;
  EXPECT_NE(run.io.err.find("they count as infeasible"), std::string::npos) << run.io.err;
  EXPECT_GT(jsonOf(run)["free"]["CLmaxf"].get<double>(), 0);
}

TEST(SizeAndSolve, RefuseWhatTheyDoNotUnderstandWithStatusTwo) {
  const std::string file = example("motor_glider.toml");
  const std::vector<std::vector<std::string>> cases = {
      {"size", file, "--maximise", "LDmax"},                                     // nothing free
      {"size", file, "--free", "B=40:60"},                                       // no objective
      {"size", file, "--free", "B=40:60", "--maximise", "LDmax", "--minimise", "W"},
      {"size", file, "--free", "B=60:40", "--maximise", "LDmax"},                // backwards
      {"size", file, "--free", "Q=1:2", "--maximise", "LDmax"},                  // unknown
      {"size", file, "--free", "B=40:60", "--maximise", "LDcmax"},               // a glider's figure
      {"size", file, "--free", "B=40:60", "--maximise", "LDmax", "--require", "RCcmax=600"},
      {"size", file, "--free", "B=40:60", "--free", "B=41:50", "--maximise", "LDmax"},
      {"size", file, "--free", "S=100:200", "--free", "CLmax=1:2", "--maximise", "LDmax"},
      {"size", file, "--free", "B=1:2", "--free", "W=1:2", "--free", "E=1:2", "--free", "Vs1=1:2",
       "--free", "Vmax=1:2", "--free", "BHP=1:2", "--free", "RPM=1:2", "--maximise", "LDmax"},  // seven
      {"solve", file, "--target", "LDmax=20"},
      {"solve", file, "--for", "B=40:60"},
      {"solve", file, "--for", "B=40:60", "--target", "LDmax=x"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const auto run = runCommand(cases[k]);
    EXPECT_EQ(run.status, 2) << run.io.err;
    EXPECT_EQ(run.io.out, "");
    EXPECT_EQ(std::count(run.io.err.begin(), run.io.err.end(), '\n'), 1) << run.io.err;
  }
  // A parameter at 0 gives no range of its own.
  const auto run = runCommand({"solve", file, "--set", "ALT=0", "--for", "ALT", "--target", "RSmin=3"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.io.err.find("accepted: --for ALT=LO:HI"), std::string::npos) << run.io.err;
}

}  // namespace
}  // namespace korvane
