#include "design/draft.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <utility>

#include "base/float_text.h"
#include "model/design.h"

namespace korvane {

[[noreturn]] void failAt(const std::string& where, std::string_view name, std::string_view what) {
  std::string m = where;
  if (!name.empty()) m += ": " + std::string(name);
  m += ": ";
  m += what;
  throw UsageError{m};
}

namespace {

// A model value as the messages show it, in the units given.
std::string shownText(float model, Dimension d, UnitSystem u) {
  return shortestText(shownValue(model, d, u));
}

// The largest value a figure takes, in the units given (the float range's end in the
// model's units).
std::string largestText(Dimension d, UnitSystem u) { return shownText(FLT_MAX, d, u); }

std::string numberAccepted(const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  std::string text = "accepted: a number";
  if (!unit.empty()) text += " in " + std::string(unit);
  return text + ", at most " + largestText(q.dimension, u) + " in magnitude";
}

// The estimate's inputs given as text, and their accepted values.
template <class T>
struct Choice {
  std::string_view text;
  T value;
};
constexpr Choice<Construction> kConstructions[] = {{"composite", Construction::Composite},
                                                   {"metal", Construction::Metal},
                                                   {"wood-fabric", Construction::WoodFabric},
                                                   {"steel-tube-fabric", Construction::SteelTubeFabric}};
constexpr Choice<Gear> kGears[] = {
    {"fixed", Gear::Fixed}, {"retractable", Gear::Retractable}, {"fixed faired", Gear::FixedFaired}};
constexpr Choice<PropellerKind> kProps[] = {{"fixed-pitch", PropellerKind::FixedPitch},
                                            {"constant-speed", PropellerKind::ConstantSpeed}};
constexpr Choice<Fuselage> kFuselages[] = {{"sailplane single-seat", Fuselage::SailplaneSingleSeat},
                                           {"sailplane two-seat", Fuselage::SailplaneTwoSeat},
                                           {"motor-glider", Fuselage::MotorGlider},
                                           {"cabin two-seat", Fuselage::CabinTwoSeat},
                                           {"cabin four-seat", Fuselage::CabinFourSeat},
                                           {"open cockpit", Fuselage::OpenCockpit}};
constexpr Choice<Bracing> kBracings[] = {
    {"none", Bracing::None}, {"struts", Bracing::Struts}, {"struts and wires", Bracing::StrutsAndWires}};
constexpr Choice<Section> kSections[] = {{"modern laminar", Section::ModernLaminar},
                                         {"early laminar", Section::EarlyLaminar},
                                         {"turbulent", Section::Turbulent}};
constexpr Choice<Flaps> kFlaps[] = {{"none", Flaps::None}, {"camber", Flaps::Camber}};
constexpr Choice<PropOff> kPropOffs[] = {{"stopped", PropOff::Stopped},
                                         {"feathered", PropOff::Feathered},
                                         {"folded", PropOff::Folded},
                                         {"retracted", PropOff::Retracted}};

// The estimate's text inputs, in the order the messages list them.
constexpr std::string_view kEstimateTextInputs[] = {"construction", "gear",    "prop",  "fuselage",
                                                    "bracing",      "section", "flaps", "prop_off"};

constexpr Choice<ThermalModel> kThermals[] = {{"parabolic", ThermalModel::Parabolic},
                                              {"gaussian", ThermalModel::Gaussian}};
constexpr Choice<Runway> kRunways[] = {{"paved", Runway::Paved}, {"grass", Runway::Grass}};

// The designer's numeric inputs: the name, the least and the largest value, what it is,
// where it goes, what it measures, and whether the least value itself is accepted.
struct PerformanceInput {
  std::string_view name;
  double least;
  double most;
  std::string_view what;
  void (*put)(PerformanceOptions&, double);
  Dimension dimension;
  bool leastAccepted;
};
constexpr PerformanceInput kPerformanceInputs[] = {
    {"ballast", 0, HUGE_VAL, "water ballast carried, 0 or more, up to ballast_max",
     [](PerformanceOptions& o, double v) { o.ballast = v; }, Dimension::Weight, true},
    {"ballast_max", 0, HUGE_VAL, "the ballast tanks' capacity, 0 or more",
     [](PerformanceOptions& o, double v) { o.ballastMax = v; }, Dimension::Weight, true},
    {"thermal_radius", 0, HUGE_VAL, "the thermal model's radius, above 0",
     [](PerformanceOptions& o, double v) { o.thermalRadius = v; }, Dimension::Length, false},
    {"fuel", 0, HUGE_VAL, "usable fuel, 0 or more", [](PerformanceOptions& o, double v) { o.fuel = v; },
     Dimension::Volume, true},
    {"sfc", 0, HUGE_VAL, "the engine's specific fuel consumption, above 0",
     [](PerformanceOptions& o, double v) { o.sfc = v; }, Dimension::Sfc, false},
    {"reserve", 0, HUGE_VAL, "the reserve's time at 45 % power, 0 or more",
     [](PerformanceOptions& o, double v) { o.reserve = v; }, Dimension::Minutes, true},
    {"cruise_alt", -16404, 104987, "the cruise altitude, inside the standard atmosphere (-5 km to 32 km)",
     [](PerformanceOptions& o, double v) { o.cruiseAltitude = v; }, Dimension::Length, true},
    {"power", 0, 100, "the cruise's part of the rated power, above 0 and at most 100",
     [](PerformanceOptions& o, double v) { o.cruisePower = v; }, Dimension::Percent, false},
    {"climb_to", -HUGE_VAL, HUGE_VAL, "the altitude of the time to climb",
     [](PerformanceOptions& o, double v) { o.climbTo = v; }, Dimension::Length, true},
};

const PerformanceInput* findPerformanceInput(std::string_view name) {
  for (const PerformanceInput& p : kPerformanceInputs)
    if (p.name == name) return &p;
  return nullptr;
}

// The bounds of a designer's input are in the model's units: shown in the units in force.
bool applyPerformanceInput(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  const PerformanceInput* p = findPerformanceInput(a.name);
  if (p == nullptr) return false;
  const std::string unit(unitName(p->dimension, units));
  const std::string accepted = "accepted: " + std::string(p->what) + (unit.empty() ? "" : ", in " + unit);
  if (!a.isNumber) failAt(a.where, a.name, "\"" + cut(a.text) + "\" is not a number; " + accepted);
  const std::optional<float> value = fromUnits(a.number, p->dimension, units);
  if (!value || !(*value > p->least || (p->leastAccepted && *value == p->least)) || !(*value <= p->most))
    failAt(a.where, a.name, cut(a.text) + " is out of range; " + accepted);
  p->put(draft.performance, *value);
  if (a.name == "ballast") draft.whereBallast = a.where;
  if (a.name == "ballast_max") draft.whereBallastMax = a.where;
  if (a.name == "fuel") draft.whereFuel = a.where;
  return true;
}

// "\"a\", \"b\" or \"c\"".
template <class T, std::size_t N>
std::string choicesText(const Choice<T> (&choices)[N]) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i)
    text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + ("\"" + std::string(choices[i].text) + "\"");
  return text;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

// A text value is taken in any case, as kind is ("Composite", "METAL").
// A value in any case, a hyphen, an underscore and a space alike ("Fixed_Faired").
bool sameChoice(std::string_view accepted, std::string_view given) {
  if (accepted.size() != given.size()) return false;
  auto fold = [](char c) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == '-' || lower == '_' ? ' ' : lower;
  };
  for (std::size_t i = 0; i < given.size(); ++i)
    if (fold(accepted[i]) != fold(given[i])) return false;
  return true;
}

template <class T, std::size_t N>
T choose(const Assignment& a, const Choice<T> (&choices)[N]) {
  if (!a.isNumber && a.kind.empty())
    for (const Choice<T>& c : choices)
      if (sameChoice(c.text, a.text)) return c.value;
  failAt(a.where, a.name, "accepted: " + choicesText(choices));
}

void refuseBoth(const std::string& other, const Assignment& a) {
  if (other.empty()) return;
  failAt(a.where, a.name, "S and CLmax cannot both be given (CLmax follows from S, Vs1 and W; the other is at " +
                            other + "); accepted: one of them");
}

// S, the estimate's text inputs and the designer's inputs; false for any other name.
bool applyEstimateInput(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  if (applyPerformanceInput(draft, a, units)) return true;
  if (a.name == "construction") {
    draft.estimate.construction = choose(a, kConstructions);
  } else if (a.name == "gear") {
    draft.estimate.gear = choose(a, kGears);
  } else if (a.name == "prop") {
    draft.estimate.prop = choose(a, kProps);
  } else if (a.name == "fuselage") {
    draft.estimate.fuselage = choose(a, kFuselages);
  } else if (a.name == "bracing") {
    draft.estimate.bracing = choose(a, kBracings);
  } else if (a.name == "section") {
    draft.estimate.section = choose(a, kSections);
  } else if (a.name == "flaps") {
    draft.estimate.flaps = choose(a, kFlaps);
  } else if (a.name == "prop_off") {
    draft.estimate.propOff = choose(a, kPropOffs);
  } else if (a.name == "thermal") {
    draft.performance.thermal = choose(a, kThermals);
  } else if (a.name == "runway") {
    draft.performance.runway = choose(a, kRunways);
  } else if (a.name == "S") {
    const std::string accepted = "accepted: a wing area above 0 in " +
                                 std::string(unitName(Dimension::Area, units)) + ", at most " +
                                 largestText(Dimension::Area, units);
    if (!a.kind.empty()) failAt(a.where, a.name, cut(a.text) + " is " + a.kind + ", not a number; " + accepted);
    if (!a.isNumber) failAt(a.where, a.name, "\"" + cut(a.text) + "\" is not a number; " + accepted);
    const std::optional<float> value = fromUnits(a.number, Dimension::Area, units);
    if (!value || !(*value > 0)) failAt(a.where, a.name, cut(a.text) + " is out of range; " + accepted);
    refuseBoth(draft.whereCLmax, a);
    draft.S = *value;
    draft.whereS = a.where;
  } else {
    return false;
  }
  return true;
}

template <class T, std::size_t N>
std::string_view choiceText(T value, const Choice<T> (&choices)[N]) {
  for (const Choice<T>& c : choices)
    if (c.value == value) return c.text;
  return {};
}

std::vector<std::string_view> inputNames() {
  std::vector<std::string_view> names;
  for (const Quantity& q : inputQuantities()) names.push_back(q.symbol);
  for (const char* name : {"kind", "S"}) names.emplace_back(name);
  for (std::string_view name : kEstimateTextInputs) names.push_back(name);
  for (const char* name : {"thermal", "runway"}) names.emplace_back(name);
  for (const PerformanceInput& p : kPerformanceInputs) names.push_back(p.name);
  return names;
}

}  // namespace

std::span<const TextKey> textKeys() {
  const auto names = [](const auto& choices) {
    std::vector<std::string_view> list;
    for (const auto& c : choices) list.push_back(c.text);
    return list;
  };
  static const TextKey kKeys[] = {
      {"kind", "the kind of aircraft (default glider, as the dialogue's first answer)",
       {"glider", "powered", "g", "p"}, Shown::All},
      {"units", "the units of the values in and out (a design file's key; --units)", {"us", "si"}, Shown::All},
      {"construction", "the estimate's airframe (default: a glider composite, a powered aircraft metal)",
       names(kConstructions), Shown::All},
      {"fuselage", "the estimate's fuselage (default: a glider a single-seat sailplane's, a powered aircraft a "
                   "two-seat cabin)", names(kFuselages), Shown::All},
      {"bracing", "the estimate's wing bracing (default: struts for a steel-tube-and-fabric powered aircraft, "
                  "else none)", names(kBracings), Shown::All},
      {"gear", "the estimate's landing gear (default fixed)", names(kGears), Shown::All},
      {"section", "the estimate's wing section (default by the construction)", names(kSections), Shown::All},
      {"flaps", "the estimate's flaps (default none; camber: a flapped sailplane's)", names(kFlaps), Shown::All},
      {"prop", "the estimate's propeller (default fixed-pitch)", names(kProps), Shown::Powered},
      {"prop_off", "the estimate's propeller with the engine off (default: feathered with a motor-glider's "
                   "fuselage, else stopped)", names(kPropOffs), Shown::Powered},
      {"thermal", "the thermal model of a glider's cross-country speeds", names(kThermals), Shown::Glider},
      {"runway", "the runway of the take-off and landing distances", names(kRunways), Shown::All},
  };
  return kKeys;
}

std::vector<NumberKey> numberKeys() {
  std::vector<NumberKey> keys;
  for (const PerformanceInput& p : kPerformanceInputs) keys.push_back({p.name, p.what, p.dimension});
  return keys;
}

bool takesText(std::string_view name) {
  return name == "kind" || name == "thermal" || name == "runway" ||
         std::find(std::begin(kEstimateTextInputs), std::end(kEstimateTextInputs), name) !=
             std::end(kEstimateTextInputs);
}

bool unusedByGlider(std::string_view name) {
  // A glider's estimate uses construction and gear, never prop.
  const Quantity* q = findQuantity(name);
  return (q != nullptr && q->input != nullptr && q->shown == Shown::Powered) || name == "prop";
}

Assignment givenNumber(std::string where, std::string name, double value) {
  Assignment a;
  a.where = std::move(where);
  a.name = std::move(name);
  a.number = value;
  a.isNumber = true;
  a.text = shortestText(value);
  return a;
}

Assignment givenText(std::string where, std::string name, std::string text) {
  Assignment a;
  a.where = std::move(where);
  a.name = std::move(name);
  a.text = std::move(text);
  return a;
}

std::string estimateInputLines(const EstimateOptions& e) {
  std::string lines;
  const auto line = [&](std::string_view name, std::string_view text) {
    lines += std::string(name) + " = \"" + std::string(text) + "\"\n";
  };
  if (e.construction) line("construction", choiceText(*e.construction, kConstructions));
  if (e.gear) line("gear", choiceText(*e.gear, kGears));
  if (e.prop) line("prop", choiceText(*e.prop, kProps));
  return lines;
}

std::optional<double> parseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = readDecimal(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return HUGE_VAL;  // refused as out of range
  if (ec != std::errc() || std::isnan(value)) return std::nullopt;
  return value;
}

std::string variableInputNames() {
  std::string names;
  for (const Quantity& q : inputQuantities()) names += (names.empty() ? "" : ", ") + std::string(q.symbol);
  return names;
}

std::string acceptedInputNames() {
  std::string names = variableInputNames() + ", kind, S";
  for (std::string_view name : kEstimateTextInputs) names += ", " + std::string(name);
  names += ", thermal, runway";
  for (const PerformanceInput& p : kPerformanceInputs) names += ", " + std::string(p.name);
  return names;
}

std::optional<bool> parseKind(std::string_view text) {
  const std::string lower = lowerCase(text);
  if (lower == "glider" || lower == "g") return true;
  if (lower == "powered" || lower == "p") return false;
  return std::nullopt;
}

std::string cut(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return std::string(text);
  std::size_t end = kLongest;
  // Not inside a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string didYouMean(std::string_view given, const std::vector<std::string_view>& names) {
  const auto lower = [](std::string_view t) {
    std::string l(t);
    for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l;
  };
  const std::string g = lower(given);
  // The edit distance (insert, delete, change, swap two neighbours), ignoring case.
  const auto distance = [&](const std::string& n) {
    std::vector<std::vector<std::size_t>> d(g.size() + 1, std::vector<std::size_t>(n.size() + 1));
    for (std::size_t i = 0; i <= g.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= n.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= g.size(); ++i)
      for (std::size_t j = 1; j <= n.size(); ++j) {
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (g[i - 1] == n[j - 1] ? 0 : 1)});
        if (i > 1 && j > 1 && g[i - 1] == n[j - 2] && g[i - 2] == n[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    return d[g.size()][n.size()];
  };
  if (g.size() > 40) return {};
  std::string_view best;
  std::size_t bestDistance = std::max<std::size_t>(1, g.size() / 3) + 1;
  for (std::string_view name : names) {
    const std::size_t d = distance(lower(name));
    if (d < bestDistance) {
      best = name;
      bestDistance = d;
    }
  }
  return best.empty() ? std::string() : "did you mean " + std::string(best) + "? ";
}

std::optional<UnitSystem> parseUnits(std::string_view text) {
  const std::string lower = lowerCase(text);
  if (lower == "us") return UnitSystem::Us;
  if (lower == "si") return UnitSystem::Si;
  return std::nullopt;
}

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  if (applyEstimateInput(draft, a, units)) return;
  if (a.name == "kind") {
    const std::optional<bool> glider = a.isNumber || !a.kind.empty() ? std::nullopt : parseKind(a.text);
    if (!glider) failAt(a.where, a.name, "accepted: \"glider\" or \"powered\" (or g, p; in any case)");
    draft.glider = *glider;
    return;
  }
  const Quantity* q = findQuantity(a.name);
  if (q == nullptr || q->input == nullptr)
    failAt(a.where, cut(a.name), "unknown name; " + didYouMean(a.name, inputNames()) + "accepted: " + acceptedInputNames());
  if (!a.kind.empty()) failAt(a.where, a.name, cut(a.text) + " is " + a.kind + ", not a number; " + numberAccepted(*q, units));
  if (!a.isNumber) failAt(a.where, a.name, "\"" + cut(a.text) + "\" is not a number; " + numberAccepted(*q, units));
  const std::optional<float> value = fromUnits(a.number, q->dimension, units);
  if (!value) failAt(a.where, a.name, cut(a.text) + " is out of range; " + numberAccepted(*q, units));
  if (q->input == &InputParameters::CLmax) refuseBoth(draft.whereS, a);
  draft.input.*q->input = *value;
  if (q->input == &InputParameters::CLmax) draft.whereCLmax = a.where;
}

InputParameters finishDesign(const DesignDraft& draft) { return finishDesign(draft, draft.input); }

InputParameters finishDesign(const DesignDraft& draft, InputParameters in) {
  in.glider = draft.glider ? 1.0f : 0.0f;
  if (draft.glider) setGliderPropulsion(in);
  if (draft.S) {
    const std::optional<float> clmax = clmaxForWingArea(*draft.S, in.Vs1, in.W);
    if (!clmax)
      failAt(draft.whereS, "S",
             "CLmax = 391 W / (S Vs1^2) leaves the float range or is not above 0 with Vs1 = " +
                 shownText(in.Vs1, Dimension::Speed, draft.units) +
                 " and W = " + shownText(in.W, Dimension::Weight, draft.units) +
                 "; accepted: S, Vs1 and W that give a CLmax");
    in.CLmax = *clmax;
  }
  const PerformanceOptions& p = draft.performance;
  if (p.ballast > p.ballastMax)
    failAt(draft.whereBallast, "ballast",
           "more water ballast than the tanks hold (ballast_max" +
               (draft.whereBallastMax.empty() ? std::string(" 0, not given") : " at " + draft.whereBallastMax) +
               "); accepted: ballast up to ballast_max");
  if (!draft.glider && !draft.whereBallast.empty())
    failAt(draft.whereBallast, "ballast", "water ballast is a sailplane's; accepted: ballast with kind = \"glider\"");
  if (draft.glider && !draft.whereFuel.empty())
    failAt(draft.whereFuel, "fuel", "a glider has no engine to consume fuel; accepted: fuel with kind = \"powered\"");
  return in;
}

}  // namespace korvane
