#include "report/design_report.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/number_format.h"

namespace korvane {

namespace {

constexpr int kLabelColour = 7;
constexpr int kValueColour = 14;
constexpr int kHeaderColour = 15;

enum class Shown : std::uint8_t { All, Powered };

// A value of a line: one field of either record, the column its field starts in and
// the field pattern. A column of 0 marks an unused value.
struct ReportValue {
  float InputParameters::*input = nullptr;
  float OutputParameters::*output = nullptr;
  int column = 0;
  std::string_view pattern;
};

constexpr ReportValue in(float InputParameters::*field, int column, std::string_view pattern) {
  return {field, nullptr, column, pattern};
}
constexpr ReportValue out(float OutputParameters::*field, int column, std::string_view pattern) {
  return {nullptr, field, column, pattern};
}

struct ReportLine {
  std::string_view text;
  int colour;
  Shown shown;
  std::array<ReportValue, 2> values{};
};

using I = InputParameters;
using O = OutputParameters;
constexpr Shown kAll = Shown::All;
constexpr Shown kPowered = Shown::Powered;

// The texts keep every blank: the gaps after each "=" take the values, and some
// lines end in blanks.
constexpr ReportLine kReportLines[] = {
    {"----------- INPUT PARAMETERS -----------------------------------------", kHeaderColour, kAll},
    {"", kHeaderColour, kAll},
    {"Stall speed, no flaps - Vs1=        MPH", kLabelColour, kAll, {in(&I::Vs1, 29, "####.#")}},
    {"Max Lift Coeficient - CLmax=      ...with Flaps - CLmaxf=", kLabelColour, kAll,
     {in(&I::CLmax, 29, "##.##"), in(&I::CLmaxf, 58, "##.##")}},
    {"Gross Weight - W=         LBs", kLabelColour, kAll, {in(&I::W, 18, "######.#")}},
    {"Usefull Load - Wu =         LBs ", kLabelColour, kAll, {in(&I::Wu, 20, "######.#")}},
    {"Wing Span - B=       FT", kLabelColour, kAll, {in(&I::B, 15, "####.#")}},
    {"Aircraft Efficiency Factor - E = ", kLabelColour, kAll, {in(&I::E, 34, "#.###")}},
    {"Max Level Speed - Vmax=        MPH", kLabelColour, kAll, {in(&I::Vmax, 24, "####.#")}},
    {"Altitude for calculations - ALT=          FT", kLabelColour, kAll, {in(&I::ALT, 33, "######.#")}},
    {"Engine Brake Horsepower - BHP=        HP", kLabelColour, kPowered, {in(&I::BHP, 31, "####.#")}},
    {"Propeller Diameter - Dp=       Inches      Propeller RPM - RPM=       RPM", kLabelColour, kPowered,
     {in(&I::Dp, 25, "###.#"), in(&I::RPM, 64, "#####")}},
    {"", kLabelColour, kAll},
    {" -------------- OUTPUT PARAMETERS ------------------------------------", kHeaderColour, kAll},
    {"", kHeaderColour, kAll},
    {"Wing Area,S=        FT2                Eff. Span,Be=       FT", kLabelColour, kAll,
     {out(&O::S, 13, "####.#"), out(&O::Be, 53, "####.#")}},
    {"Wing Loading,W/S=        LB/FT2        Eff. Span Loading,W/BE=        LB/FT2", kLabelColour, kAll,
     {out(&O::WS, 18, "####.#"), out(&O::WBE, 63, "####.#")}},
    {"Chord,C=        FT                     Eff. Chord,CE=        FT", kLabelColour, kAll,
     {out(&O::C, 9, "##.##"), out(&O::CE, 54, "##.##")}},
    {"Aspect Ratio,AR=                       Eff. Aspect Ratio,eAR=", kLabelColour, kAll,
     {out(&O::AR, 17, "###.#"), out(&O::eAR, 62, "###.#")}},
    {"Stall Speed, Flaps,Vso=       MPH", kLabelColour, kAll, {out(&O::Vso, 24, "###.#")}},
    {"Speed Min Sink,Vmins=       MPH        Min. Sink Rate,RSmin=       FPS", kLabelColour, kAll,
     {out(&O::Vmins, 23, "###.#"), out(&O::RSmin, 61, "###.#")}},
    {"Max. Lift/Drag ratio,LDmax=            Drag Area,Ad=       FT2 ", kLabelColour, kAll,
     {out(&O::LDmax, 28, "####.#"), out(&O::Ad, 53, "###.#")}},
    {"Min Pwr lvl flight,THPm=        HP     Min. Drag, Dmin =         LB ", kLabelColour, kAll,
     {out(&O::THPm, 25, "####.#"), out(&O::Dmin, 57, "####.#")}},
    {"Zero lift Drag Coef,CDO=               Lift Coef. Min Sink,CLmins=        ", kLabelColour, kAll,
     {out(&O::CDO, 26, "#.###"), out(&O::CLmins, 68, "#.###")}},
    {"Max Ideal Climb Rate,RCstar=        FPM", kLabelColour, kPowered, {out(&O::RCstar, 30, "####.#")}},
    {"Ref Prop Airspeed for .74 eff.,Vprop=        MPH", kLabelColour, kPowered,
     {out(&O::Vprop, 38, "####.#")}},
    {"Ideal Static Thrust,Ts=        LB      Prop Tip Mach Number,MP=", kLabelColour, kPowered,
     {out(&O::Ts, 24, "####.#"), out(&O::MP, 64, "##.##")}},
};

float valueOf(const ReportValue& v, const InputParameters& input, const OutputParameters& output) {
  return v.input != nullptr ? input.*v.input : output.*v.output;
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
  // The powered-only lines need the flag to be exactly 0.0.
  const bool powered = input.glider == 0.0f;
  for (const ReportLine& line : kReportLines)
    if (line.shown == Shown::All || powered) showLine(console, line, input, output);
}

}  // namespace korvane
