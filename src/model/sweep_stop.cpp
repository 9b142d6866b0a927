#include <charconv>

#include "model/sweep.h"

namespace korvane {

std::string sweepStopReason(SweepStop stop, float Vstep) {
  if (stop == SweepStop::RowBound)
    return "stopped after " + std::to_string(kMaxSweepRows) +
           " rows: no speed found where the climb rate runs out";
  if (stop != SweepStop::StepTooSmall) return {};
  char step[32];
  char* end = std::to_chars(step, step + sizeof step, Vstep).ptr;
  return "stopped: the airspeed is too large for the " +
         std::string(step, static_cast<std::size_t>(end - step)) + " MPH step to change it";
}

}  // namespace korvane
