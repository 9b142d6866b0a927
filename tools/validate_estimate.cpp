// Prints the validation table of the performance estimate: every published figure of
// the aircraft in a data file (data/validation/aircraft.json unless one is named)
// beside the estimate's and the calculator's, the calibration part and the holdout part
// apart, and the uncertainty of each figure from the holdout; with --code that
// uncertainty as C++ initializers. Status 2 for a file it cannot read.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "study/design_input.h"
#include "study/validation.h"

int main(int argc, char** argv) {
  // --code: the uncertainty table as the initializers of src/study/estimate_uncertainty.cpp.
  const bool code = argc > 1 && std::string(argv[1]) == "--code";
  if (code) --argc, ++argv;
  const std::string path = argc > 1 ? argv[1] : KORVANE_VALIDATION_DATA;
  std::ifstream in(path);
  if (!in) {
    std::cerr << "validate_estimate: cannot read " << path << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const std::vector<korvane::ValidationRow> rows = korvane::validateAircraft(text.str(), path);
    std::cout << (code ? korvane::uncertaintyCode(rows) : korvane::validationReport(rows));
  } catch (const korvane::UsageError& e) {
    std::cerr << "validate_estimate: " << e.message << "\n";
    return 2;
  }
  return 0;
}
