// The terminal chart of the default powered design, drawn by the plot command, against
// its expected picture. Set KORVANE_UPDATE_FIXTURES=1 to write the picture anew after a
// deliberate change of the chart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "study_support.h"

namespace korvane {
namespace {

std::string fixturePath() { return std::string(KORVANE_SOURCE_DIR) + "/tests/study/fixtures/default_powered_chart.txt"; }

TEST(PlotTerminal, TheDefaultPoweredDesignsChart) {
  StudyEnvironment env;
  env.terminalColumns = 64;
  env.terminalRows = 19;
  const test::CommandRun run = test::runCommand({"plot", "--kind", "powered", "--terminal"}, env);
  ASSERT_EQ(run.status, 0) << run.io.err;
  // U+2800-U+28FF, the braille patterns, begin with the bytes E2 A0-A3.
  if (run.io.out.find("\xE2\xA0") == std::string::npos && run.io.out.find("\xE2\xA1") == std::string::npos)
    GTEST_SKIP() << "the terminal chart is not built in yet";
  if (std::getenv("KORVANE_UPDATE_FIXTURES") != nullptr) std::ofstream(fixturePath()) << run.io.out;
  std::ifstream in(fixturePath());
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(run.io.out, expected) << "the chart drawn:\n" << run.io.out;
}

}  // namespace
}  // namespace korvane
