// --vary NAME=FROM:TO:STEP: a parameter over a range, in the units in force.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/float_text.h"
#include "study/command_line.h"

namespace korvane {

namespace {

std::vector<std::string_view> variableNames() {
  std::vector<std::string_view> names;
  for (const Quantity& q : inputQuantities()) names.push_back(q.symbol);
  return names;
}

// Text of a number in a message: the shortest that reads back.
std::string numberText(double value) {
  return shortestText(value);
}

std::string variableNamesText() { return variableInputNames() + ", S"; }

// The entered figure a --vary names, or the wing area S; anything else is refused.
const Quantity& variedQuantity(const std::string& where, const std::string& name) {
  const Quantity* q = findQuantity(name);
  if (q != nullptr && (q->input != nullptr || name == "S")) return *q;
  std::vector<std::string_view> names = variableNames();
  names.push_back("S");
  usage({where, ": ", cut(name), ": not a parameter that can vary; ", q == nullptr ? didYouMean(name, names) : "",
         "accepted: ", variableNamesText()});
}

Vary parseVary(const std::string& arg, const Setup& s, std::size_t maxPoints) {
  const std::string where = "--vary " + cut(arg);
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  if (eq == std::string::npos) usage(where + ": accepted: NAME=FROM:TO:STEP, NAME one of " + variableNamesText());
  const Quantity* const q = &variedQuantity(where, name);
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
    if (!v) usage({where, ": \"", cut(parts[i]), "\" is not a number", accepted});
    if (i < 2 && !fromUnits(*v, q->dimension, s.units)) usage({where, ": ", cut(parts[i]), " is out of range", accepted});
    if (!std::isfinite(*v)) usage({where, ": ", cut(parts[i]), " is out of range", accepted});
    n[i] = *v;
  }
  const double from = n[0], to = n[1], step = n[2];
  if (step == 0) usage(where + ": the step is zero" + accepted);
  if (step < 0 || from > to) usage(where + ": the range runs backwards" + accepted);
  const double span = (to - from) / step;
  const std::string tooMany = where + ": the range has more than " + std::to_string(maxPoints) + " points" + accepted;
  if (!(span < static_cast<double>(maxPoints) + 1)) usage(tooMany);
  // A point that lands a rounding error short of TO still counts.
  const auto count = static_cast<std::size_t>(std::floor(span + 1e-9)) + 1;
  if (count > maxPoints) usage(tooMany);
  Vary v;
  v.quantity = q;
  v.wingArea = q->input == nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = from + static_cast<double>(i) * step;
    const std::optional<float> model = fromUnits(value, q->dimension, s.units);
    if (!model || (v.wingArea && !(*model > 0))) usage({where, ": ", numberText(value), " is out of range", accepted});
    // Values a float cannot tell apart would give the same design twice.
    if (i > 0 && *model == v.model.back()) {
      const double spacing = shownValue(std::nextafter(*model, HUGE_VALF), q->dimension, s.units) -
                             shownValue(*model, q->dimension, s.units);
      usage({where, ": the step ", cut(parts[2]), " is finer than a float can tell apart (", numberText(value - step),
             " and ", numberText(value), " are the same value); accepted: a STEP of at least ", numberText(spacing),
             " here"});
    }
    v.model.push_back(*model);
    v.shown.push_back(static_cast<float>(shownValue(*model, q->dimension, s.units)));
  }
  return v;
}

}  // namespace

std::vector<Vary> parseVaries(const Options& o, const Setup& s, const StudyEnvironment& env) {
  if (o.varies.size() > 2) usage("--vary " + o.varies[2] + ": accepted: at most two --vary");
  std::vector<Vary> list;
  for (const std::string& arg : o.varies) list.push_back(parseVary(arg, s, env.maxStudyPoints));
  // CLmax follows from S: the two cannot both vary.
  if (list.size() == 2 && list[0].wingArea != list[1].wingArea &&
      (list[0].quantity->input == &InputParameters::CLmax || list[1].quantity->input == &InputParameters::CLmax))
    usage("--vary " + o.varies[1] + ": CLmax follows from S, Vs1 and W when S varies; accepted: another parameter");
  if (list.size() == 2 && list[0].quantity == list[1].quantity)
    usage("--vary " + o.varies[1] + ": " + std::string(list[1].quantity->symbol) + " is varied twice; accepted: two different parameters");
  if (list.size() == 2 && list[0].model.size() * list[1].model.size() > env.maxStudyPoints)
    usage("--vary " + o.varies[1] + ": the study has more than " + std::to_string(env.maxStudyPoints) +
          " designs; accepted: at most " + std::to_string(env.maxStudyPoints) + " combinations");
  return list;
}

}  // namespace korvane
