// The sizing's search in the WebAssembly build, which has no NLopt: refused with the
// reason (solve, which needs no NLopt, works there as natively).
#include "study/sizing.h"

namespace korvane {

SizingResult searchSizing(const SizingProblem&, const std::vector<double>*) {
  usage("size: the sizing's search needs NLopt, which this build (the web page) does not have; accepted: "
        "the command-line program");
}

}  // namespace korvane
