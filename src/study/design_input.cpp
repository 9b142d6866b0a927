#include "study/design_input.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <toml++/toml.h>

#include "model/design.h"

namespace korvane {

namespace {

[[noreturn]] void fail(const std::string& where, std::string_view name, std::string_view what) {
  std::string m = where;
  if (!name.empty()) m += ": " + std::string(name);
  m += ": ";
  m += what;
  for (char& ch : m)
    if (ch == '\n' || ch == '\r') ch = ' ';
  throw UsageError{m};
}

std::string numberAccepted(const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  std::string text = "accepted: a number";
  if (!unit.empty()) text += " in " + std::string(unit);
  return text + ", at most 3.40282e+38 in magnitude";
}

std::string place(const std::string& path, const toml::source_region& at) {
  return path + ":" + std::to_string(at.begin.line);
}

Assignment assignmentOf(const std::string& where, std::string_view key, const toml::node& node) {
  Assignment a;
  a.where = where;
  a.name = std::string(key);
  if (const auto* s = node.as_string()) {
    a.text = s->get();
  } else if (const auto* i = node.as_integer()) {
    a.number = static_cast<double>(i->get());
    a.isNumber = true;
    a.text = std::to_string(i->get());
  } else if (const auto* f = node.as_floating_point()) {
    a.number = f->get();
    a.isNumber = true;
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, f->get());
    a.text.assign(digits, written.ptr);
  } else {
    a.text = std::string("a TOML ") + (node.is_table() ? "table" : node.is_array() ? "array" : "value");
  }
  return a;
}

std::string readAll(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) fail(path, "", std::string("cannot read the design file: ") + std::strerror(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    text.append(buffer, n);
    if (text.size() > kMaxDesignFileBytes)
      fail(path, "", "the design file is larger than 1 MiB; accepted: a TOML design file");
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) fail(path, "", std::string("cannot read the design file: ") + std::strerror(errno));
  return text;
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
constexpr Choice<Gear> kGears[] = {{"fixed", Gear::Fixed}, {"retractable", Gear::Retractable}};
constexpr Choice<PropellerKind> kProps[] = {{"fixed-pitch", PropellerKind::FixedPitch},
                                            {"constant-speed", PropellerKind::ConstantSpeed}};

bool isTextInput(std::string_view name) {
  return name == "kind" || name == "construction" || name == "gear" || name == "prop";
}

// "\"a\", \"b\" or \"c\"".
template <class T, std::size_t N>
std::string choicesText(const Choice<T> (&choices)[N]) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i)
    text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + ("\"" + std::string(choices[i].text) + "\"");
  return text;
}

template <class T, std::size_t N>
T choose(const Assignment& a, const Choice<T> (&choices)[N]) {
  if (!a.isNumber)
    for (const Choice<T>& c : choices)
      if (c.text == a.text) return c.value;
  fail(a.where, a.name, "accepted: " + choicesText(choices));
}

void refuseBoth(const std::string& other, const Assignment& a) {
  if (other.empty()) return;
  fail(a.where, a.name, "S and CLmax cannot both be given (CLmax follows from S, Vs1 and W; the other is at " +
                            other + "); accepted: one of them");
}

// S, construction, gear and prop; false for any other name.
bool applyEstimateInput(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  if (a.name == "construction") {
    draft.estimate.construction = choose(a, kConstructions);
  } else if (a.name == "gear") {
    draft.estimate.gear = choose(a, kGears);
  } else if (a.name == "prop") {
    draft.estimate.prop = choose(a, kProps);
  } else if (a.name == "S") {
    const std::string accepted = "accepted: a wing area above 0 in " + std::string(unitName(Dimension::Area, units));
    if (!a.isNumber) fail(a.where, a.name, "\"" + a.text + "\" is not a number; " + accepted);
    const std::optional<float> value = fromUnits(a.number, Dimension::Area, units);
    if (!value || !(*value > 0)) fail(a.where, a.name, a.text + " is out of range; " + accepted);
    refuseBoth(draft.whereCLmax, a);
    draft.S = *value;
    draft.whereS = a.where;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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

std::string acceptedInputNames() { return variableInputNames() + ", kind, S, construction, gear, prop"; }

std::optional<bool> parseKind(std::string_view text) {
  if (text == "glider") return true;
  if (text == "powered") return false;
  return std::nullopt;
}

std::optional<UnitSystem> parseUnits(std::string_view text) {
  if (text == "us") return UnitSystem::Us;
  if (text == "si") return UnitSystem::Si;
  return std::nullopt;
}

DesignFile parseDesignText(std::string_view text, const std::string& path) {
  DesignFile file;
  file.path = path;
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    fail(place(path, e.source()), "", "not a TOML design file: " + std::string(e.description()) +
                                          "; accepted: NAME = VALUE lines");
  }
  for (auto&& [key, node] : table) {
    const std::string where = place(path, key.source());
    Assignment a = assignmentOf(where, key.str(), node);
    if (a.name == "units") {
      if (a.isNumber || !parseUnits(a.text)) fail(where, a.name, "accepted: \"us\" or \"si\"");
      file.units = parseUnits(a.text);
      continue;
    }
    file.assignments.push_back(std::move(a));
  }
  return file;
}

DesignFile readDesignFile(const std::string& path) { return parseDesignText(readAll(path), path); }

Assignment parseSetArgument(std::string_view argument) {
  Assignment a;
  a.where = "--set " + std::string(argument);
  const std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos) fail(a.where, "", "accepted: NAME=VALUE, NAME one of " + acceptedInputNames());
  a.name = std::string(argument.substr(0, eq));
  a.text = std::string(argument.substr(eq + 1));
  if (!isTextInput(a.name)) {
    const std::optional<double> n = parseNumber(a.text);
    a.isNumber = n.has_value();
    if (n) a.number = *n;
  }
  return a;
}

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  if (applyEstimateInput(draft, a, units)) return;
  if (a.name == "kind") {
    const std::optional<bool> glider = a.isNumber ? std::nullopt : parseKind(a.text);
    if (!glider) fail(a.where, a.name, "accepted: \"glider\" or \"powered\"");
    draft.glider = *glider;
    return;
  }
  const Quantity* q = findQuantity(a.name);
  if (q == nullptr || q->input == nullptr)
    fail(a.where, a.name, "unknown name; accepted: " + acceptedInputNames());
  if (!a.isNumber) fail(a.where, a.name, "\"" + a.text + "\" is not a number; " + numberAccepted(*q, units));
  const std::optional<float> value = fromUnits(a.number, q->dimension, units);
  if (!value) fail(a.where, a.name, a.text + " is out of range; " + numberAccepted(*q, units));
  if (q->input == &InputParameters::CLmax) refuseBoth(draft.whereS, a);
  draft.input.*q->input = *value;
  if (q->input == &InputParameters::CLmax) draft.whereCLmax = a.where;
}

InputParameters finishDesign(const DesignDraft& draft) {
  InputParameters in = draft.input;
  in.glider = draft.glider ? 1.0f : 0.0f;
  if (draft.glider) setGliderPropulsion(in);
  if (draft.S) {
    const std::optional<float> clmax = clmaxForWingArea(*draft.S, in.Vs1, in.W);
    if (!clmax)
      fail(draft.whereS, "S", "CLmax = 391 W / (S Vs1^2) leaves the float range or is not above 0 with this Vs1 and W; "
                              "accepted: S, Vs1 and W that give a CLmax");
    in.CLmax = *clmax;
  }
  return in;
}

}  // namespace korvane
