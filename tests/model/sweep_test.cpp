#include "model/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/failure_sites.h"
#include "console/number_format.h"
#include "model/design.h"
#include "support/designs.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::failsWith;
using test::gliderDefaults;
using test::poweredDefaults;

struct Sweep {
  std::vector<SweepRow> rows;
  SweepEvent last = SweepEvent::Row;
  SweepState state;
  OutputParameters out{};
};

// The design and the whole sweep, as a pass does it. FP and WV2 start as markers so
// that a sweep that does not end can be seen to leave them alone.
Sweep runSweep(const InputParameters& in) {
  Sweep s;
  computeDesign(in, s.out);
  s.out.FP = -1.0f;
  s.out.WV2 = -1.0f;
  s.state = startSweep(in);
  SweepRow row{};
  while ((s.last = nextSweepRow(s.state, in, s.out, row)) == SweepEvent::Row) s.rows.push_back(row);
  return s;
}

// The speeds as the table shows them ("#####.#").
std::vector<std::string> shownSpeeds(const Sweep& s) {
  std::vector<std::string> speeds;
  for (const SweepRow& row : s.rows) speeds.push_back(formatField(row.V, 5, 1));
  return speeds;
}

std::vector<std::string> speeds(std::initializer_list<const char*> texts) {
  return {texts.begin(), texts.end()};
}

TEST(Sweep, DefaultGlider) {
  const Sweep s = runSweep(gliderDefaults());
  ASSERT_EQ(s.last, SweepEvent::End);
  EXPECT_EQ(shownSpeeds(s),
            speeds({"   40.0", "   40.0", "   50.0", "   60.0", "   70.0", "   80.0", "   90.0",
                    "  100.0", "  110.0", "  120.0", "  130.0", "  140.0", "  150.0", "  160.0",
                    "  170.0", "  180.0", "  190.0", "  200.0", "  210.0", "  218.9"}));
  const SweepRow& last = s.rows.back();
  EXPECT_EQ(last.V, 0x1.b5c28ap+7f);  // 218.879959...
  EXPECT_EQ(formatField(last.RC, 4, 1), "   0.0");
  for (const SweepRow& row : s.rows) EXPECT_EQ(row.Eta, 1.0f);
  EXPECT_EQ(s.state.RCmax, s.rows[2].RC);  // 45.3 at 50
  EXPECT_EQ(formatFree(s.out.FP), " .2201331 ");
  EXPECT_EQ(formatFree(s.out.WV2), " 3.353591E+07 ");
}

TEST(Sweep, DefaultPowered) {
  const Sweep s = runSweep(poweredDefaults());
  ASSERT_EQ(s.last, SweepEvent::End);
  EXPECT_EQ(shownSpeeds(s),
            speeds({"   40.0", "   40.0", "   50.0", "   60.0", "   70.0", "   80.0", "   90.0",
                    "  100.0", "  110.0", "  120.0", "  130.0", "  140.0", "  150.0", "  160.0",
                    "  170.0", "  180.0", "  190.0", "  200.0", "  205.8"}));
  EXPECT_EQ(formatField(s.rows.front().Eta, 2, 2), " 0.43");
  EXPECT_EQ(formatField(s.rows[s.rows.size() - 2].Eta, 2, 2), " 0.83");
  // The largest climb rate, 974.4 at 100 MPH, and FP combines it with the last speed.
  EXPECT_EQ(s.rows[7].V, 100.0f);
  EXPECT_EQ(s.state.RCmax, s.rows[7].RC);
  EXPECT_EQ(formatField(s.state.RCmax, 4, 1), " 974.4");
  const SweepRow& last = s.rows.back();
  EXPECT_EQ(last.V, 0x1.9ba88cp+7f);  // 205.829193...
  EXPECT_EQ(formatField(last.RC, 4, 1), "   2.3");
  EXPECT_EQ(formatFree(s.out.FP), " .1416502 ");
  EXPECT_EQ(formatFree(s.out.WV2), " 2.965596E+07 ");
  EXPECT_EQ(s.state.rowsComputed, 20);  // one row, at 210, was not printed
}

TEST(Sweep, TheStepsAfterTheFirstRowStandOnMultiplesOfVstep) {
  InputParameters in = gliderDefaults();
  in.Vs1 = 45;
  Sweep s = runSweep(in);
  ASSERT_GE(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[0].V, 45.0f);
  EXPECT_EQ(s.rows[1].V, 50.0f);
  EXPECT_EQ(s.rows[2].V, 60.0f);

  in.Vs1 = 5;
  s = runSweep(in);
  ASSERT_GE(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[0].V, 5.0f);
  EXPECT_EQ(s.rows[1].V, 10.0f);
  EXPECT_EQ(s.rows[2].V, 20.0f);
  EXPECT_EQ(s.last, SweepEvent::End);
}

// At 225 MPH the default glider no longer climbs: no row is printed there, the first
// interpolation moves to Vs1 - Vstep (the rate before being 0), where it does. After
// the reset the stepping passes 225 to 230, where the search goes on (refining is
// already set) and ends at its next printed row.
TEST(Sweep, NoClimbAtTheStallSpeed) {
  InputParameters in = gliderDefaults();
  in.Vs1 = 225;
  const Sweep s = runSweep(in);
  ASSERT_EQ(s.last, SweepEvent::End);
  EXPECT_EQ(shownSpeeds(s), speeds({"  215.0", "  209.4"}));
  EXPECT_EQ(s.rows[0].V, 215.0f);
}

TEST(Sweep, AltitudeOfZeroDensity) {
  InputParameters in = gliderDefaults();
  in.ALT = 145800;
  const Sweep s = runSweep(in);
  EXPECT_EQ(s.state.Sigma, 0.0f);
  ASSERT_EQ(s.last, SweepEvent::End);
  for (const SweepRow& row : s.rows) EXPECT_EQ(row.Re, 0.0f);
}

TEST(Sweep, AltitudeAboveZeroDensityFailsBeforeTheFirstRow) {
  InputParameters in = poweredDefaults();
  in.ALT = 150000;
  OutputParameters out{};
  computeDesign(in, out);  // the design itself does not read ALT
  EXPECT_TRUE(failsWith([&] { startSweep(in); }, FailureCode::IllegalFunctionCall, site::sweep(9)));
}

struct SweepFailure {
  const char* what;
  InputParameters in;
  std::size_t rowsBefore;  // rows handed out before the failure
  FailureCode code;
  std::uint16_t step;
};

InputParameters withVs1(InputParameters in, float Vs1) {
  in.Vs1 = Vs1;
  return in;
}

// A failure comes out of the call that reaches it, after the rows before it.
TEST(Sweep, Failures) {
  const SweepFailure cases[] = {
      // Found by search: the sink rate at this stall speed rounds to exactly RCstar, so
      // the first row's climb rate is 0.0, equal to the rate before it.
      {"climb rate 0.0 at the first row", withVs1(gliderDefaults(), 0x1.b5d99ep+7f), 0,
       FailureCode::DivisionByZero, 21},
      {"V - 10 leaves 1E9 unchanged: equal successive rates", withVs1(poweredDefaults(), 1e9f), 0,
       FailureCode::DivisionByZero, 21},
      {"the power one third of Sp - 1 with a negative speed", withVs1(poweredDefaults(), 400), 0,
       FailureCode::IllegalFunctionCall, 17},
      {"the square root of step 16 after a printed row", withVs1(poweredDefaults(), 510), 1,
       FailureCode::IllegalFunctionCall, 16},
  };
  for (const SweepFailure& c : cases) {
    SCOPED_TRACE(c.what);
    OutputParameters out{};
    computeDesign(c.in, out);
    SweepState state = startSweep(c.in);
    SweepRow row{};
    for (std::size_t i = 0; i < c.rowsBefore; ++i)
      ASSERT_EQ(nextSweepRow(state, c.in, out, row), SweepEvent::Row);
    EXPECT_TRUE(failsWith([&] { nextSweepRow(state, c.in, out, row); }, c.code, site::sweep(c.step)));
  }
}

// A glider with a large negative weight and a negative span climbs ever faster: its
// table never runs out; and from a stall speed above 2^28 the stepping after the first
// row never reaches it, since V + Vstep no longer moves V there.
InputParameters everClimbingGlider(float Vs1) {
  InputParameters in = gliderDefaults();
  in.W = -70000;
  in.B = -41.5f;
  in.Vs1 = Vs1;
  return in;
}

TEST(Sweep, StopsUnfinishedWhenTheSearchDoesNotEnd) {
  // Found by search: after its first row this glider's secant steps wander for
  // thousands of rows without meeting a positive climb rate.
  InputParameters in = gliderDefaults();
  in.B = 1;
  in.Vmax = 3;
  const Sweep s = runSweep(in);
  EXPECT_EQ(s.last, SweepEvent::Unfinished);
  EXPECT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.state.rowsComputed, kMaxSweepRows);
  EXPECT_EQ(s.out.FP, -1.0f);
  EXPECT_EQ(s.out.WV2, -1.0f);
}

TEST(Sweep, StopsUnfinishedWhenTheTableOrTheSteppingDoesNotEnd) {
  struct Case {
    float Vs1;
    SweepStop why;
    std::size_t rows;
  };
  // At 40 the climb rate never runs out: every computed row is printed up to the bound.
  // At 3e8, once V has come down, adding Vstep stops changing it below Vs1.
  const Case cases[] = {{40.0f, SweepStop::RowBound, kMaxSweepRows}, {3e8f, SweepStop::StepTooSmall, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Vs1);
    const InputParameters in = everClimbingGlider(k.Vs1);
    Sweep s = runSweep(in);
    EXPECT_EQ(s.last, SweepEvent::Unfinished);
    EXPECT_EQ(s.state.stop, k.why);
    EXPECT_EQ(s.rows.size(), k.rows);
    EXPECT_EQ(s.out.FP, -1.0f);
    EXPECT_EQ(s.out.WV2, -1.0f);
    SweepRow row{};
    EXPECT_EQ(nextSweepRow(s.state, in, s.out, row), SweepEvent::Unfinished);
  }
}

TEST(Sweep, SteppingUpToALargeStallSpeedTakesAsManyStepsAsItNeeds) {
  // After the first row (V restarts from 0) the stepping needs 4414 additions to come
  // back to this stall speed; the table then ends as usual.
  InputParameters in = gliderDefaults();
  in.Vs1 = 44133;
  const Sweep s = runSweep(in);
  EXPECT_EQ(s.last, SweepEvent::End);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.state.stop, SweepStop::None);
  EXPECT_TRUE(std::isfinite(s.out.FP) && s.out.FP != -1.0f);
}

TEST(Sweep, EndIsFinal) {
  const InputParameters in = poweredDefaults();
  Sweep s = runSweep(in);
  ASSERT_EQ(s.last, SweepEvent::End);
  const float FP = s.out.FP;
  SweepRow row{};
  EXPECT_EQ(nextSweepRow(s.state, in, s.out, row), SweepEvent::End);
  EXPECT_EQ(s.out.FP, FP);
}

}  // namespace
}  // namespace korvane
