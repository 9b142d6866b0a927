// A sizing's result as text, JSON and CSV, and the optimum as a design file.
#include <nlohmann/json.hpp>

#include "base/float_text.h"
#include "study/sizing.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

double shown(double model, const Quantity& q, UnitSystem u) { return shownDouble(model, q.dimension, u); }

std::string numberText(double model, const Quantity& q, UnitSystem u) { return shortestText(shown(model, q, u)); }

std::string withUnitText(double model, const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  return numberText(model, q, u) + (unit.empty() ? "" : " " + std::string(unit));
}

double objectiveOf(const SizingProblem& p, const SizingReport& r) { return *figureValue(*p.objective, r.design); }

std::string_view boundName(int at) { return at < 0 ? "lower" : "upper"; }

std::string boundText(Bound b) { return b == Bound::AtMost ? "<=" : ">="; }

// What relaxing by 1 % gives: the objective, and its change.
std::string relaxedText(const SizingProblem& p, const SizingReport& r, const Sensitivity& s) {
  if (!s.objective) return "no design meets the requirements then";
  const double now = objectiveOf(p, r);
  const UnitSystem u = p.setup.units;
  const double change = shown(*s.objective, *p.objective, u) - shown(now, *p.objective, u);
  return std::string(p.objective->symbol) + " " + withUnitText(*s.objective, *p.objective, u) + " (" +
         (change >= 0 ? "+" : "") + shortestText(static_cast<float>(change)) + ")";
}

Json relaxedJson(const SizingProblem& p, const Sensitivity& s) {
  return s.objective ? Json(shown(*s.objective, *p.objective, p.setup.units)) : Json(nullptr);
}

// The optimum's parameters as the design command names them.
Json designJsonOf(const SizingReport& r, UnitSystem u) {
  Json d;
  d["kind"] = r.draft.glider ? "glider" : "powered";
  d["units"] = u == UnitSystem::Si ? "si" : "us";
  for (const Quantity& q : inputQuantities()) {
    if (!shownFor(q, r.draft.glider) || (q.input == &InputParameters::CLmax && r.draft.S)) continue;
    d[std::string(q.symbol)] = shown(r.design.input.*q.input, q, u);
  }
  if (r.draft.S) d["S"] = shownDouble(*r.draft.S, Dimension::Area, u);
  return d;
}

std::string cell(std::string text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

}  // namespace

std::string sizingText(const SizingProblem& p, const SizingReport& r) {
  const UnitSystem u = p.setup.units;
  std::string names;
  for (const FreeParameter& f : p.free) names += (names.empty() ? "" : ", ") + std::string(f.quantity->symbol);
  std::string t = std::string(p.maximise ? "Maximise " : "Minimise ") + std::string(p.objective->symbol) + " (" +
                  std::string(p.objective->description) + ") over " + names + "\n\n";
  t += "Optimum: " + std::string(p.objective->symbol) + " = " + withUnitText(objectiveOf(p, r), *p.objective, u) + "\n";
  t += "\nFree parameters\n";
  for (std::size_t i = 0; i < p.free.size(); ++i) {
    const FreeParameter& f = p.free[i];
    const Quantity& q = *f.quantity;
    const double value = q.input != nullptr ? r.design.input.*q.input : *r.draft.S;
    t += "  " + std::string(q.symbol) + " = " + withUnitText(value, q, u) + "  (from " + numberText(f.lo, q, u) +
         " to " + numberText(f.hi, q, u) + ")";
    if (r.atBound[i] != 0)
      t += "  at its " + std::string(boundName(r.atBound[i])) + " bound; 1 % beyond it: " +
           relaxedText(p, r, r.boundSensitivity[i]);
    t += "\n";
  }
  if (!p.requirements.empty()) t += "\nRequirements\n";
  for (std::size_t i = 0; i < p.requirements.size(); ++i) {
    const Requirement& req = p.requirements[i];
    const Quantity& q = *req.quantity;
    const double value = *figureValue(q, r.design);
    t += "  " + std::string(q.symbol) + " " + boundText(req.bound) + " " + shortestText(req.shown) + ": " +
         withUnitText(value, q, u) + ", margin " + shortestText(static_cast<float>(std::fabs(shown(value, q, u) - req.shown)));
    if (r.active[i]) t += ", active; relaxed by 1 %: " + relaxedText(p, r, r.requirementSensitivity[i]);
    t += "\n";
  }
  t += "\nDesigns evaluated: " + std::to_string(r.result.evaluations) + "\n";
  return t;
}

std::string sizingJson(const SizingProblem& p, const SizingReport& r) {
  const UnitSystem u = p.setup.units;
  Json j;
  j["objective"] = {{"name", std::string(p.objective->symbol)},
                    {"value", shown(objectiveOf(p, r), *p.objective, u)},
                    {"unit", std::string(unitName(p.objective->dimension, u))},
                    {"sense", p.maximise ? "maximise" : "minimise"}};
  Json free = Json::object();
  Json bounds = Json::array();
  for (std::size_t i = 0; i < p.free.size(); ++i) {
    const Quantity& q = *p.free[i].quantity;
    const double value = q.input != nullptr ? r.design.input.*q.input : *r.draft.S;
    free[std::string(q.symbol)] = shown(value, q, u);
    if (r.atBound[i] != 0)
      bounds.push_back({{"parameter", std::string(q.symbol)},
                        {"bound", std::string(boundName(r.atBound[i]))},
                        {"relaxed_objective", relaxedJson(p, r.boundSensitivity[i])}});
  }
  j["free"] = free;
  j["at_bounds"] = bounds;
  j["constraints"] = Json::array();
  for (std::size_t i = 0; i < p.requirements.size(); ++i) {
    const Requirement& req = p.requirements[i];
    const double value = *figureValue(*req.quantity, r.design);
    j["constraints"].push_back({{"figure", std::string(req.quantity->symbol)},
                                {"bound", boundText(req.bound)},
                                {"limit", req.shown},
                                {"value", shown(value, *req.quantity, u)},
                                {"unit", std::string(unitName(req.quantity->dimension, u))},
                                {"active", static_cast<bool>(r.active[i])},
                                {"relaxed_objective", r.active[i] ? relaxedJson(p, r.requirementSensitivity[i]) : Json(nullptr)}});
  }
  j["evaluations"] = r.result.evaluations;
  j["converged"] = r.result.converged;
  j["design"] = designJsonOf(r, u);
  return j.dump(2) + "\n";
}

std::string sizingCsv(const SizingProblem& p, const SizingReport& r) {
  const UnitSystem u = p.setup.units;
  std::string t = "item,name,value,unit,limit,active,relaxed_objective\n";
  const auto row = [&](std::string_view item, const Quantity& q, double model, const std::string& limit,
                       const std::string& active, const std::optional<Sensitivity>& s) {
    t += std::string(item) + "," + cell(std::string(q.symbol)) + "," + numberText(model, q, u) + "," +
         std::string(unitName(q.dimension, u)) + "," + cell(limit) + "," + active + "," +
         (s && s->objective ? numberText(*s->objective, *p.objective, u) : "") + "\n";
  };
  row("objective", *p.objective, objectiveOf(p, r), p.maximise ? "maximise" : "minimise", "", std::nullopt);
  for (std::size_t i = 0; i < p.free.size(); ++i) {
    const Quantity& q = *p.free[i].quantity;
    const double value = q.input != nullptr ? r.design.input.*q.input : *r.draft.S;
    const std::string range = numberText(p.free[i].lo, q, u) + ":" + numberText(p.free[i].hi, q, u);
    row("free", q, value, range, r.atBound[i] != 0 ? std::string(boundName(r.atBound[i])) : "",
        r.atBound[i] != 0 ? std::optional<Sensitivity>(r.boundSensitivity[i]) : std::nullopt);
  }
  for (std::size_t i = 0; i < p.requirements.size(); ++i) {
    const Requirement& req = p.requirements[i];
    row("constraint", *req.quantity, *figureValue(*req.quantity, r.design), boundText(req.bound) + shortestText(req.shown),
        r.active[i] ? "active" : "", r.active[i] ? std::optional<Sensitivity>(r.requirementSensitivity[i]) : std::nullopt);
  }
  t += "evaluations,," + std::to_string(r.result.evaluations) + ",,,,\n";
  return t;
}

std::string designFileText(const DesignDraft& draft, UnitSystem units) {
  std::string t = "# Korvane design file (TOML), written by korvane size: the optimum found.\n";
  t += std::string("units = \"") + (units == UnitSystem::Si ? "si" : "us") + "\"\n";
  t += std::string("kind = \"") + (draft.glider ? "glider" : "powered") + "\"\n";
  for (const Quantity& q : inputQuantities()) {
    if (!shownFor(q, draft.glider) || (q.input == &InputParameters::CLmax && draft.S)) continue;
    t += std::string(q.symbol) + " = " + shortestText(shownValue(draft.input.*q.input, q.dimension, units)) + "\n";
  }
  if (draft.S) t += "S = " + shortestText(shownValue(*draft.S, Dimension::Area, units)) + "\n";
  return t + estimateInputLines(draft.estimate);
}

}  // namespace korvane
