#include "report/design_report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_fixture.h"
#include "support/designs.h"

namespace korvane {
namespace {

using test::colourAt;
using test::gliderDefaults;
using test::poweredDefaults;
using test::rowText;
using test::ScriptedConsole;

// The design that the default parameters give for a powered aircraft, as stored.
OutputParameters poweredOutput() {
  OutputParameters o;
  o.Vstep = 10.0f;
  o.WS = 5.72890f;
  o.Vso = 34.3358f;
  o.S = 122.188f;
  o.AR = 14.0951f;
  o.C = 2.94428f;
  o.Be = 45.4610f;
  o.eAR = 16.9142f;
  o.CE = 2.68775f;
  o.WBE = 15.3978f;
  o.Ad = 27.5297f;
  o.CDO = 0.225307f;
  o.Vmins = 19.3407f;
  o.THPm = 5.42809f;
  o.RSmin = 4.26493f;
  o.LDmax = 7.67838f;
  o.Dmin = 91.1651f;
  o.CLmins = 5.99310f;
  o.RCstar = 1555.71f;
  o.MP = 0.595000f;
  o.Vprop = 72.9612f;
  o.Ts = 197.282f;
  return o;
}

OutputParameters gliderOutput() {
  OutputParameters o = poweredOutput();
  o.Ad = 0.834234f;
  o.CDO = 0.00682749f;
  o.Vmins = 46.3555f;
  o.THPm = 2.26474f;
  o.RSmin = 1.77944f;
  o.LDmax = 44.1089f;
  o.Dmin = 15.8698f;
  o.CLmins = 1.04326f;
  o.RCstar = 47.1429f;
  o.MP = 3.96667e-8f;
  o.Vprop = 4731.53f;
  o.Ts = 0.0921856f;
  return o;
}

// A row as far as anything was written into it: in mode 12 a cleared cell has colour
// 0 and every written cell (blanks included) has the colour it was written in.
std::string writtenText(const Screen& s, int row) {
  int last = 0;
  for (int col = 1; col <= kColumns; ++col)
    if (cellAt(s, row, col).attr != 0) last = col;
  std::string text;
  for (int col = 1; col <= last; ++col) text.push_back(static_cast<char>(cellAt(s, row, col).ch));
  return text;
}

const char* const kPoweredReport[] = {
    "----------- INPUT PARAMETERS -----------------------------------------",
    "",
    "Stall speed, no flaps - Vs1=  40.0  MPH",
    "Max Lift Coeficient - CLmax= 1.40 ...with Flaps - CLmaxf= 1.90",
    "Gross Weight - W=   700.0 LBs",
    "Usefull Load - Wu =   190.0 LBs ",
    "Wing Span - B=  41.5 FT",
    "Aircraft Efficiency Factor - E = 1.200",
    "Max Level Speed - Vmax=  52.0  MPH",
    "Altitude for calculations - ALT=  1000.0  FT",
    "Engine Brake Horsepower - BHP=  33.0  HP",
    "Propeller Diameter - Dp= 30.0  Inches      Propeller RPM - RPM= 5000  RPM",
    "",
    " -------------- OUTPUT PARAMETERS ------------------------------------",
    "",
    "Wing Area,S= 122.2  FT2                Eff. Span,Be=  45.5 FT",
    "Wing Loading,W/S=   5.7  LB/FT2        Eff. Span Loading,W/BE=  15.4  LB/FT2",
    "Chord,C= 2.94   FT                     Eff. Chord,CE= 2.69   FT",
    "Aspect Ratio,AR= 14.1                  Eff. Aspect Ratio,eAR= 16.9",
    "Stall Speed, Flaps,Vso= 34.3  MPH",
    "Speed Min Sink,Vmins=  19.3 MPH        Min. Sink Rate,RSmin=  4.3  FPS",
    "Max. Lift/Drag ratio,LDmax=   7.7      Drag Area,Ad= 27.5  FT2 ",
    "Min Pwr lvl flight,THPm=   5.4  HP     Min. Drag, Dmin =  91.2   LB ",
    "Zero lift Drag Coef,CDO= 0.225         Lift Coef. Min Sink,CLmins= 5.993  ",
    "Max Ideal Climb Rate,RCstar= 1555.7 FPM",
    "Ref Prop Airspeed for .74 eff.,Vprop=  73.0  MPH",
    "Ideal Static Thrust,Ts= 197.3  LB      Prop Tip Mach Number,MP= 0.60",
};

TEST(DesignReport, PoweredReportFillsRowsOneToTwentySeven) {
  ScriptedConsole sc;
  Console& c = sc.console;
  writeChars(c, "left over from before");
  showDesignReport(c, poweredDefaults(), poweredOutput());
  for (int row = 1; row <= 27; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(writtenText(c.screen, row), kPoweredReport[row - 1]);
  }
  for (int row = 28; row <= 30; ++row) EXPECT_EQ(writtenText(c.screen, row), "") << row;
  EXPECT_EQ(c.screen.cursorRow, 28);
  EXPECT_EQ(c.screen.cursorCol, 1);
  EXPECT_EQ(c.colour, 7);
}

TEST(DesignReport, HeadersLabelsAndValuesHaveTheirColours) {
  ScriptedConsole sc;
  Console& c = sc.console;
  showDesignReport(c, poweredDefaults(), poweredOutput());
  const Screen& s = c.screen;
  EXPECT_EQ(writtenText(s, 1).size(), 70u);
  EXPECT_EQ(writtenText(s, 14).size(), 70u);
  for (int col = 1; col <= 70; ++col) {
    EXPECT_EQ(colourAt(s, 1, col), 15) << col;
    EXPECT_EQ(colourAt(s, 14, col), 15) << col;
  }
  // 40.0 in the six columns of "####.#" from column 29, the unit untouched.
  for (int col = 1; col <= 28; ++col) EXPECT_EQ(colourAt(s, 3, col), 7) << col;
  for (int col = 29; col <= 34; ++col) EXPECT_EQ(colourAt(s, 3, col), 14) << col;
  for (int col = 35; col <= 39; ++col) EXPECT_EQ(colourAt(s, 3, col), 7) << col;
  EXPECT_EQ(rowText(s, 3).substr(28, 6), "  40.0");
  EXPECT_EQ(rowText(s, 3).substr(36, 3), "MPH");
  // Both values of a two-value line, each in its own column.
  EXPECT_EQ(colourAt(s, 12, 24), 7);
  for (int col = 25; col <= 29; ++col) EXPECT_EQ(colourAt(s, 12, col), 14) << col;
  for (int col = 64; col <= 68; ++col) EXPECT_EQ(colourAt(s, 12, col), 14) << col;
  EXPECT_EQ(colourAt(s, 12, 69), 7);
}

TEST(DesignReport, GliderReportLeavesOutThePropulsionLines) {
  ScriptedConsole sc;
  Console& c = sc.console;
  showDesignReport(c, gliderDefaults(), gliderOutput());
  const Screen& s = c.screen;
  EXPECT_EQ(writtenText(s, 10), "Altitude for calculations - ALT=  1000.0  FT");
  EXPECT_EQ(writtenText(s, 11), "");
  EXPECT_EQ(writtenText(s, 12), kPoweredReport[13]);
  EXPECT_EQ(writtenText(s, 20), "Max. Lift/Drag ratio,LDmax=  44.1      Drag Area,Ad=  0.8  FT2 ");
  EXPECT_EQ(writtenText(s, 22), "Zero lift Drag Coef,CDO= 0.007         Lift Coef. Min Sink,CLmins= 1.043  ");
  for (int row = 23; row <= 30; ++row) EXPECT_EQ(writtenText(s, row), "") << row;
  EXPECT_EQ(c.screen.cursorRow, 23);
  EXPECT_EQ(c.screen.cursorCol, 1);
  EXPECT_EQ(c.colour, 7);
}

TEST(DesignReport, PoweredPassShowsCarriedOverGliderPropulsionValues) {
  ScriptedConsole sc;
  Console& c = sc.console;
  InputParameters in = gliderDefaults();
  in.glider = 0.0f;
  showDesignReport(c, in, poweredOutput());
  EXPECT_EQ(writtenText(c.screen, 11), "Engine Brake Horsepower - BHP=   1.0  HP");
  EXPECT_EQ(writtenText(c.screen, 12),
            "Propeller Diameter - Dp=  0.0  Inches      Propeller RPM - RPM=    1  RPM");
}

TEST(DesignReport, OverflowingValueCoversTheUnitButNotTheNextValue) {
  ScriptedConsole sc;
  Console& c = sc.console;
  InputParameters in = poweredDefaults();
  in.W = 1234567.0f;     // seven digits against the six of "######.#"
  in.CLmax = 12345.0f;   // five digits against the two of "##.##"
  showDesignReport(c, in, poweredOutput());
  const Screen& s = c.screen;
  EXPECT_EQ(writtenText(s, 5), "Gross Weight - W=%1234567.0Bs");
  EXPECT_EQ(writtenText(s, 4), "Max Lift Coeficient - CLmax=%12345.00with Flaps - CLmaxf= 1.90");
  for (int col = 29; col <= 37; ++col) EXPECT_EQ(colourAt(s, 4, col), 14) << col;
  EXPECT_EQ(colourAt(s, 4, 38), 7);
  EXPECT_EQ(colourAt(s, 4, 57), 7);
  for (int col = 58; col <= 62; ++col) EXPECT_EQ(colourAt(s, 4, col), 14) << col;
  // The rest of the report is where it belongs.
  EXPECT_EQ(writtenText(s, 6), kPoweredReport[5]);
  EXPECT_EQ(c.screen.cursorRow, 28);
}

}  // namespace
}  // namespace korvane
