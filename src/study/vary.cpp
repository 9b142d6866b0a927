// --vary NAME=FROM:TO:STEP: a parameter over a range, in the units in force.
#include <algorithm>
#include <cmath>
#include <optional>

#include "study/command_line.h"

namespace korvane {

namespace {

Vary parseVary(const std::string& arg, const Setup& s, std::size_t maxPoints) {
  const std::string where = "--vary " + arg;
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const Quantity* q = findQuantity(name);
  if (eq == std::string::npos) usage(where + ": accepted: NAME=FROM:TO:STEP, NAME one of " + variableInputNames());
  if (q == nullptr || q->input == nullptr)
    usage(where + ": " + name + ": not a parameter that can vary; accepted: " + variableInputNames());
  if (q->input == &InputParameters::CLmax && s.draft.S)
    usage(where + ": CLmax follows from S, Vs1 and W when S is given (" + s.draft.whereS +
          "); accepted: another parameter, or no S");
  if (s.draft.glider && q->shown == Shown::Powered)
    usage(where + ": " + name + ": a glider takes the glider values of BHP, Dp and RPM; accepted: --kind powered, or another parameter");
  const std::string unit(unitName(q->dimension, s.units));
  const std::string accepted = "; accepted: " + name + "=FROM:TO:STEP, numbers" + (unit.empty() ? "" : " in " + unit) +
                               ", FROM <= TO, STEP > 0, at most " + std::to_string(maxPoints) + " points";
  std::vector<std::string> parts;
  for (std::size_t start = eq + 1;;) {
    const std::size_t colon = arg.find(':', start);
    parts.push_back(arg.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 3 || std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); }))
    usage(where + ": the range is empty or incomplete" + accepted);
  double n[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> v = parseNumber(parts[i]);
    if (!v) usage({where, ": \"", parts[i], "\" is not a number", accepted});
    if (std::fabs(*v) > 3.4028234663852886e38) usage({where, ": ", parts[i], " is out of range", accepted});
    n[i] = *v;
  }
  const double from = n[0], to = n[1], step = n[2];
  if (step == 0) usage(where + ": the step is zero" + accepted);
  if (step < 0 || from > to) usage(where + ": the range runs backwards" + accepted);
  const double span = (to - from) / step;
  if (!(span < static_cast<double>(maxPoints))) usage(where + ": the range has more than " + std::to_string(maxPoints) + " points" + accepted);
  // A point that lands a rounding error short of TO still counts.
  const auto count = static_cast<std::size_t>(std::floor(span + 1e-9)) + 1;
  Vary v;
  v.quantity = q;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = from + static_cast<double>(i) * step;
    const std::optional<float> model = fromUnits(value, q->dimension, s.units);
    if (!model) usage({where, ": ", std::to_string(value), " is out of range", accepted});
    v.shown.push_back(static_cast<float>(value));
    v.model.push_back(*model);
  }
  return v;
}

}  // namespace

std::vector<Vary> parseVaries(const Options& o, const Setup& s, const StudyEnvironment& env) {
  if (o.varies.size() > 2) usage("--vary " + o.varies[2] + ": accepted: at most two --vary");
  std::vector<Vary> list;
  for (const std::string& arg : o.varies) list.push_back(parseVary(arg, s, env.maxStudyPoints));
  if (list.size() == 2 && list[0].quantity == list[1].quantity)
    usage("--vary " + o.varies[1] + ": " + std::string(list[1].quantity->symbol) + " is varied twice; accepted: two different parameters");
  if (list.size() == 2 && list[0].model.size() * list[1].model.size() > env.maxStudyPoints)
    usage("--vary " + o.varies[1] + ": the study has more than " + std::to_string(env.maxStudyPoints) +
          " designs; accepted: at most " + std::to_string(env.maxStudyPoints) + " combinations");
  return list;
}

}  // namespace korvane
