// The sink and climb table: the question, the heading, the rows and the two figures of
// merit. The model computes the rows; this file only prints them.
#include "console/console.h"
#include "console/number_format.h"
#include "driver/driver.h"
#include "model/sweep.h"

namespace korvane {

namespace {

constexpr const char* kHeading[] = {
    "-------------------------------------------------------------",
    "Airspeed  Rate-of-Climb  Prop Eff.  Sink Rate  Reynolds No.",
    "  MPH         FPM                      FPM ",
    " ",
};
constexpr const char* kPoweredRow = "#####.#      ####.#       ##.##       ####.#       ########";
constexpr const char* kGliderRow = "#####.#      ####.#                   ####.#       ########";

void printLine(Console& c, std::string_view text) {
  printText(c, text);
  endLine(c);
}

void printRow(Console& c, const InputParameters& in, const SweepRow& row) {
  if (isPowered(in)) {
    const float values[] = {row.V, row.RC, row.Eta, row.Sink, row.Re};
    writeFormattedLine(c, kPoweredRow, values);
  } else {
    const float values[] = {row.V, row.RC, row.Sink, row.Re};
    writeFormattedLine(c, kGliderRow, values);
  }
}

void printFiguresOfMerit(Console& c, const OutputParameters& out) {
  printText(c, "Performance rating parameter - FP=");
  writeFreeNumber(c, out.FP);
  endLine(c);
  printText(c, "Kinetic Energy Parameter - WV2=");
  writeFreeNumber(c, out.WV2);
  printText(c, " LB-MPH2");
  endLine(c);
}

}  // namespace

void offerSinkClimbSweep(Console& c, const InputParameters& in, OutputParameters& out) {
  printLine(c, "");
  const std::string answer = promptText(c, "Calculate sink & climb rate data and print to screen (Y/N)");
  if (answer != "y" && answer != "Y") return;
  for (const char* line : kHeading) printLine(c, line);
  SweepState state = startSweep(in);
  SweepRow row;
  for (;;) {
    switch (nextSweepRow(state, in, out, row)) {
      case SweepEvent::Row:
        printRow(c, in, row);
        break;
      case SweepEvent::End:
        printFiguresOfMerit(c, out);
        return;
      case SweepEvent::Unfinished:
        // A pathological design never finds the speed where the climb rate runs out, or
        // cannot step up to its stall speed; the table stops instead of running for
        // ever, and says why in one line.
        printLine(c, "Table " + sweepStopReason(state.stop, out.Vstep) + ".");
        return;
    }
  }
}

}  // namespace korvane
