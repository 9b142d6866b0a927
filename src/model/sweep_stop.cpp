#include "base/float_text.h"
#include "model/sweep.h"

namespace korvane {

std::string sweepStopReason(SweepStop stop, float Vstep) {
  if (stop == SweepStop::RowBound)
    return "stopped after " + std::to_string(kMaxSweepRows) +
           " rows: no speed found where the climb rate runs out";
  if (stop != SweepStop::StepTooSmall) return {};
  return "stopped: the airspeed is too large for the " + shortestText(Vstep) + " MPH step to change it";
}

}  // namespace korvane
