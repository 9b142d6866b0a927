// The sizing's problem from the command line, and the one adapter through which solve
// and size compute a design.
#include <algorithm>
#include <cmath>

#include "study/sizing.h"

namespace korvane {

namespace {

bool isWingArea(const Quantity& q) { return q.output == &OutputParameters::S; }

std::string freeNames() { return variableInputNames() + ", S"; }

std::vector<std::string_view> freeSymbols() {
  std::vector<std::string_view> names;
  for (const Quantity& q : inputQuantities()) names.push_back(q.symbol);
  names.emplace_back("S");
  return names;
}

const Quantity& freeQuantity(const std::string& where, const std::string& name, const Setup& s) {
  const Quantity* q = findQuantity(name);
  if (q == nullptr || (q->input == nullptr && !isWingArea(*q)))
    usage({where, ": ", cut(name), ": not a parameter of a design file; ",
           q == nullptr ? didYouMean(name, freeSymbols()) : "", "accepted: ", freeNames()});
  if (s.draft.glider && q->shown == Shown::Powered)
    usage(where + ": " + name +
          ": a glider takes the glider values of BHP, Dp and RPM; accepted: --kind powered, or another parameter");
  if (q->input == &InputParameters::CLmax && s.draft.S)
    usage(where + ": CLmax follows from S, Vs1 and W when S is given (" + s.draft.whereS +
          "); accepted: another parameter, or no S");
  return *q;
}

}  // namespace

DesignDraft sizingDraft(const SizingProblem& p, const std::vector<double>& x) {
  DesignDraft draft = p.setup.draft;
  for (std::size_t i = 0; i < p.free.size(); ++i) {
    const auto value = static_cast<float>(x[i]);
    if (isWingArea(*p.free[i].quantity)) {
      draft.S = value;
      draft.whereCLmax.clear();
      if (draft.whereS.empty()) draft.whereS = "--free " + p.free[i].given;
    } else {
      draft.input.*p.free[i].quantity->input = value;
    }
  }
  return draft;
}

DesignResult sizingDesign(const SizingProblem& p, const std::vector<double>& x) {
  const DesignDraft draft = sizingDraft(p, x);
  InputParameters input;
  try {
    input = finishDesign(draft);
  } catch (const UsageError& e) {
    // A wing area with no CLmax: no design there, as a failure of the model is.
    DesignResult r;
    r.input = draft.input;
    r.failure = Failure{FailureCode::Overflow, {}, "the wing area S gives no CLmax with this Vs1 and W"};
    return r;
  }
  const EvaluationNeeds& n = p.needs;
  return evaluateDesign(input, n.table, n.estimate || n.performance ? &p.setup.draft.estimate : nullptr,
                        n.performance ? &p.setup.draft.performance : nullptr);
}

std::optional<double> figureValue(const Quantity& q, const DesignResult& r) {
  if (r.failure) return std::nullopt;
  const std::optional<float> v = quantityValue(q, r);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

std::optional<double> margin(const Requirement& req, const DesignResult& r) {
  const std::optional<double> v = figureValue(*req.quantity, r);
  if (!v) return std::nullopt;
  return req.bound == Bound::AtMost ? req.limit - *v : *v - req.limit;
}

double shownDouble(double model, Dimension d, UnitSystem u) {
  if (std::fabs(model) <= 3.4e38) return shownValue(static_cast<float>(model), d, u);
  return model;
}

const Quantity* parseFigure(const std::string& name, const std::string& where, bool glider) {
  const Quantity* q = findQuantity(name);
  if (q == nullptr)
    usage({where, ": ", cut(name), ": not a figure; ", didYouMean(name, columnSymbols()), "accepted: ",
           acceptedColumns()});
  else if (!shownFor(*q, glider))
    usage({where, ": ", name, " is a ", q->shown == Shown::Powered ? "powered aircraft's" : "glider's",
           "; this design is a ", glider ? "glider" : "powered aircraft", "; accepted: a figure of a ",
           glider ? "glider" : "powered aircraft"});
  return q;
}

FreeParameter parseFree(const std::string& arg, const Setup& s, const std::string& option) {
  const std::string where = option + " " + cut(arg);
  const std::size_t eq = arg.find('=');
  if (eq == std::string::npos) usage(where + ": accepted: NAME=LO:HI, NAME one of " + freeNames());
  const Quantity& q = freeQuantity(where, arg.substr(0, eq), s);
  const std::string unit(unitName(q.dimension, s.units));
  const std::string accepted = "; accepted: " + std::string(q.symbol) + "=LO:HI, numbers" +
                               (unit.empty() ? "" : " in " + unit) + ", LO < HI";
  const std::string range = arg.substr(eq + 1);
  const std::size_t colon = range.find(':');
  if (colon == std::string::npos) usage(where + ": the range is incomplete" + accepted);
  FreeParameter f;
  f.quantity = &q;
  f.given = arg;
  double* ends[] = {&f.lo, &f.hi};
  const std::string parts[] = {range.substr(0, colon), range.substr(colon + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::optional<double> v = parseNumber(parts[i]);
    if (!v) usage({where, ": \"", cut(parts[i]), "\" is not a number", accepted});
    const std::optional<float> model = fromUnits(*v, q.dimension, s.units);
    if (!model || !std::isfinite(*v)) usage({where, ": ", cut(parts[i]), " is out of range", accepted});
    *ends[i] = *model;
  }
  if (!(f.lo < f.hi)) usage(where + ": the range is empty or runs backwards" + accepted);
  if (isWingArea(q) && !(f.lo > 0)) usage(where + ": a wing area is above 0" + accepted);
  return f;
}

Requirement parseRequirement(const std::string& arg, const Setup& s) {
  const std::string where = "--require " + cut(arg);
  const std::string accepted = "accepted: FIGURE<=VALUE or FIGURE>=VALUE, VALUE in the figure's unit";
  Requirement r;
  r.given = arg;
  std::size_t at = arg.find("<=");
  if (at == std::string::npos) {
    at = arg.find(">=");
    r.bound = Bound::AtLeast;
  }
  if (at == std::string::npos) usage(where + ": no <= or >=; " + accepted);
  r.quantity = parseFigure(arg.substr(0, at), where, s.draft.glider);
  const std::string text = arg.substr(at + 2);
  const std::optional<double> v = parseNumber(text);
  if (!v) usage({where, ": \"", cut(text), "\" is not a number; ", accepted});
  const std::optional<float> model = fromUnits(*v, r.quantity->dimension, s.units);
  if (!model || !std::isfinite(*v)) usage({where, ": ", cut(text), " is out of range; ", accepted});
  r.limit = *model;
  r.shown = *v;
  return r;
}

SizingProblem parseSizing(const Options& o) { return parseSizing(o, setUp(o)); }

SizingProblem parseSizing(const Options& o, const Setup& setup) {
  SizingProblem p;
  p.setup = setup;
  const bool glider = p.setup.draft.glider;
  if (o.frees.empty()) usage("size: accepted: at least one --free NAME=LO:HI");
  if (o.frees.size() > kMaxFree)
    usage("size: " + std::to_string(o.frees.size()) + " --free parameters; accepted: at most " +
          std::to_string(kMaxFree));
  for (const std::string& arg : o.frees) {
    FreeParameter f = parseFree(arg, p.setup, "--free");
    for (const FreeParameter& other : p.free)
      if (other.quantity == f.quantity) usage("--free " + cut(arg) + ": " + std::string(f.quantity->symbol) + " is free twice; accepted: each parameter once");
    p.free.push_back(std::move(f));
  }
  const auto freed = [&](float InputParameters::*field) {
    return std::any_of(p.free.begin(), p.free.end(), [&](const FreeParameter& f) { return f.quantity->input == field; });
  };
  const bool areaFree = std::any_of(p.free.begin(), p.free.end(), [](const FreeParameter& f) { return isWingArea(*f.quantity); });
  if (areaFree && freed(&InputParameters::CLmax))
    usage("--free CLmax and --free S: CLmax follows from S, Vs1 and W; accepted: one of them free");
  if (o.maximise.empty() == o.minimise.empty())
    usage("size: accepted: exactly one of --maximise FIGURE and --minimise FIGURE");
  p.maximise = !o.maximise.empty();
  p.objective = parseFigure(p.maximise ? o.maximise : o.minimise, p.maximise ? "--maximise" : "--minimise", glider);
  for (const std::string& arg : o.requirements) p.requirements.push_back(parseRequirement(arg, p.setup));
  std::vector<const Quantity*> figures = {p.objective};
  for (const Requirement& r : p.requirements) figures.push_back(r.quantity);
  p.needs = needsOf(figures);
  return p;
}

}  // namespace korvane
