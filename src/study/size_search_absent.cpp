// The sizing's search in the WebAssembly build, which has no NLopt: refused with the
// reason (solve, which needs no NLopt, works there as natively).
#include "study/sizing.h"

namespace korvane {

const bool kSizingSearchBuilt = false;

SizingResult searchSizing(const SizingProblem&, const std::vector<double>*) {
  usage("the sizing's search needs NLopt, which this build (the web page) does not have; accepted: "
        "the command-line program");
}

}  // namespace korvane
