#include "report/design_report.h"

#include <array>
#include <span>
#include <string_view>

#include "base/quantities.h"
#include "console/number_format.h"

namespace korvane {

namespace {

constexpr int kLabelColour = 7;
constexpr int kValueColour = 14;
constexpr int kHeaderColour = 15;

// A value of a line: a quantity of the catalogue by its symbol, the column its field
// starts in and the field pattern. A column of 0 marks an unused value.
struct ReportValue {
  std::string_view symbol;
  int column = 0;
  std::string_view pattern;
};

struct ReportLine {
  std::string_view text;
  int colour;
  std::array<ReportValue, 2> values{};
};

// The texts keep every blank: the gaps after each "=" take the values, and some
// lines end in blanks.
// clang-format off
constexpr ReportLine kReportLines[] = {
    {"----------- INPUT PARAMETERS -----------------------------------------", kHeaderColour},
    {"", kHeaderColour},
    {"Stall speed, no flaps - Vs1=        MPH", kLabelColour, {{{"Vs1", 29, "####.#"}}}},
    {"Max Lift Coeficient - CLmax=      ...with Flaps - CLmaxf=", kLabelColour,
     {{{"CLmax", 29, "##.##"}, {"CLmaxf", 58, "##.##"}}}},
    {"Gross Weight - W=         LBs", kLabelColour, {{{"W", 18, "######.#"}}}},
    {"Usefull Load - Wu =         LBs ", kLabelColour, {{{"Wu", 20, "######.#"}}}},
    {"Wing Span - B=       FT", kLabelColour, {{{"B", 15, "####.#"}}}},
    {"Aircraft Efficiency Factor - E = ", kLabelColour, {{{"E", 34, "#.###"}}}},
    {"Max Level Speed - Vmax=        MPH", kLabelColour, {{{"Vmax", 24, "####.#"}}}},
    {"Altitude for calculations - ALT=          FT", kLabelColour, {{{"ALT", 33, "######.#"}}}},
    {"Engine Brake Horsepower - BHP=        HP", kLabelColour, {{{"BHP", 31, "####.#"}}}},
    {"Propeller Diameter - Dp=       Inches      Propeller RPM - RPM=       RPM", kLabelColour,
     {{{"Dp", 25, "###.#"}, {"RPM", 64, "#####"}}}},
    {"", kLabelColour},
    {" -------------- OUTPUT PARAMETERS ------------------------------------", kHeaderColour},
    {"", kHeaderColour},
    {"Wing Area,S=        FT2                Eff. Span,Be=       FT", kLabelColour,
     {{{"S", 13, "####.#"}, {"Be", 53, "####.#"}}}},
    {"Wing Loading,W/S=        LB/FT2        Eff. Span Loading,W/BE=        LB/FT2", kLabelColour,
     {{{"W/S", 18, "####.#"}, {"W/BE", 63, "####.#"}}}},
    {"Chord,C=        FT                     Eff. Chord,CE=        FT", kLabelColour,
     {{{"C", 9, "##.##"}, {"CE", 54, "##.##"}}}},
    {"Aspect Ratio,AR=                       Eff. Aspect Ratio,eAR=", kLabelColour,
     {{{"AR", 17, "###.#"}, {"eAR", 62, "###.#"}}}},
    {"Stall Speed, Flaps,Vso=       MPH", kLabelColour, {{{"Vso", 24, "###.#"}}}},
    {"Speed Min Sink,Vmins=       MPH        Min. Sink Rate,RSmin=       FPS", kLabelColour,
     {{{"Vmins", 23, "###.#"}, {"RSmin", 61, "###.#"}}}},
    {"Max. Lift/Drag ratio,LDmax=            Drag Area,Ad=       FT2 ", kLabelColour,
     {{{"LDmax", 28, "####.#"}, {"Ad", 53, "###.#"}}}},
    {"Min Pwr lvl flight,THPm=        HP     Min. Drag, Dmin =         LB ", kLabelColour,
     {{{"THPm", 25, "####.#"}, {"Dmin", 57, "####.#"}}}},
    {"Zero lift Drag Coef,CDO=               Lift Coef. Min Sink,CLmins=        ", kLabelColour,
     {{{"CDO", 26, "#.###"}, {"CLmins", 68, "#.###"}}}},
    {"Max Ideal Climb Rate,RCstar=        FPM", kLabelColour, {{{"RCstar", 30, "####.#"}}}},
    {"Ref Prop Airspeed for .74 eff.,Vprop=        MPH", kLabelColour, {{{"Vprop", 38, "####.#"}}}},
    {"Ideal Static Thrust,Ts=        LB      Prop Tip Mach Number,MP=", kLabelColour,
     {{{"Ts", 24, "####.#"}, {"MP", 64, "##.##"}}}},
};
// clang-format on

// Every value names a quantity of the catalogue.
constexpr bool everyValueIsInTheCatalogue() {
  for (const ReportLine& line : kReportLines)
    for (const ReportValue& v : line.values)
      if (v.column != 0 && !isQuantity(v.symbol)) return false;
  return true;
}
static_assert(everyValueIsInTheCatalogue());

float valueOf(const ReportValue& v, const InputParameters& input, const OutputParameters& output) {
  const Quantity& q = *findQuantity(v.symbol);
  return q.input != nullptr ? input.*q.input : output.*q.output;
}

// A line shows when every quantity on it shows for the kind; the powered-only lines
// need the flag to be exactly 0.0.
bool lineShown(const ReportLine& line, bool powered) {
  for (const ReportValue& v : line.values)
    if (v.column != 0 && !shownFor(*findQuantity(v.symbol), !powered)) return false;
  return true;
}

// The label is printed and its line ended; every value then goes back to the label's
// row (the row above the cursor, since each value ends its line too) at its column.
void showLine(Console& c, const ReportLine& line, const InputParameters& input,
              const OutputParameters& output) {
  setTextColor(c, line.colour);
  printText(c, line.text);
  endLine(c);
  if (line.values[0].column == 0) return;
  setTextColor(c, kValueColour);
  for (const ReportValue& v : line.values) {
    if (v.column == 0) continue;
    moveCursor(c, cursorRow(c) - 1, v.column);
    const float value = valueOf(v, input, output);
    writeFormattedLine(c, v.pattern, std::span(&value, 1));
  }
  setTextColor(c, kLabelColour);
}

}  // namespace

void showDesignReport(Console& console, const InputParameters& input, const OutputParameters& output) {
  clearScreen(console);
  const bool powered = isPowered(input);
  for (const ReportLine& line : kReportLines)
    if (lineShown(line, powered)) showLine(console, line, input, output);
}

}  // namespace korvane
