#include "study/validation.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "study/design_input.h"
#include "design/evaluate.h"

namespace korvane {

namespace {

using Json = nlohmann::json;

// The published figures, and the estimate's and the calculator's figure for each. The
// calculator's glide and climb figures are those of its polar and of its table in
// consistent units: its best glide lies at 3^(1/4) Vmins, where (x^4 / 4 + 3 / 4) / x^2,
// the sink over the airspeed in units of Vmins, is least.
struct Figure {
  const char* key;
  const char* unit;
  const char* estimate;
  std::optional<double> (*calculator)(const DesignResult&);
};

std::optional<double> some(std::optional<float> v) { return v ? std::optional<double>(*v) : std::nullopt; }

constexpr Figure kFigures[] = {
    {"LDmax", "", "estimate.LDmax", [](const DesignResult& r) { return some(r.output.LDmax); }},
    {"V_LDmax_mph", "MPH", "estimate.V_LDmax",
     [](const DesignResult& r) { return some(static_cast<float>(std::pow(3.0, 0.25) * r.output.Vmins)); }},
    {"sink_min_fps", "ft/s", "estimate.sink_min", [](const DesignResult& r) { return some(r.output.RSmin); }},
    {"V_sink_min_mph", "MPH", "estimate.V_sink_min", [](const DesignResult& r) { return some(r.output.Vmins); }},
    {"RC_fpm", "ft/min", "estimate.RC_max", [](const DesignResult& r) { return some(r.figures.RCcmax); }},
    {"Vy_mph", "MPH", "estimate.V_y", [](const DesignResult& r) { return some(r.figures.VatRCcmax); }},
};

[[noreturn]] void bad(const std::string& where, const std::string& what) {
  throw UsageError{where + ": " + what + "; accepted: a JSON list of aircraft as data/validation/aircraft.json"};
}

std::optional<double> number(const Json& j, const char* key) {
  if (!j.contains(key) || j[key].is_null()) return std::nullopt;
  return j[key].get<double>();
}

template <class T, std::size_t N>
std::optional<T> option(const Json& record, const char* key, const std::pair<const char*, T> (&choices)[N]) {
  if (!record.contains(key) || record[key].is_null()) return std::nullopt;
  for (const auto& [text, value] : choices)
    if (record[key] == text) return value;
  return std::nullopt;
}

constexpr std::pair<const char*, Construction> kConstructions[] = {{"composite", Construction::Composite},
                                                                   {"metal", Construction::Metal},
                                                                   {"wood-fabric", Construction::WoodFabric},
                                                                   {"steel-tube-fabric", Construction::SteelTubeFabric}};
constexpr std::pair<const char*, Gear> kGears[] = {{"fixed", Gear::Fixed}, {"retractable", Gear::Retractable}};
constexpr std::pair<const char*, PropellerKind> kProps[] = {{"fixed-pitch", PropellerKind::FixedPitch},
                                                            {"constant-speed", PropellerKind::ConstantSpeed}};

DesignDraft draftOf(const Json& a, const std::string& where) {
  const Json& in = a.at("inputs");
  DesignDraft d;
  d.glider = a.at("kind") != "powered";
  const std::optional<double> span = number(in, "span_ft"), area = number(in, "area_ft2"),
                              gross = number(in, "gross_lb"), empty = number(in, "empty_lb"),
                              vs1 = number(in, "Vs1_mph");
  if (!span || !area || !gross || !empty || !vs1) bad(where, "an aircraft needs its span, area, weights and Vs1");
  InputParameters& p = d.input;
  p.ALT = 0;
  p.B = static_cast<float>(*span);
  p.W = static_cast<float>(*gross);
  p.Wu = static_cast<float>(*gross - *empty);
  p.Vs1 = static_cast<float>(*vs1);
  d.S = static_cast<float>(*area);
  const double clmax = 391.0 * *gross / (*area * *vs1 * *vs1);
  const std::optional<double> vso = number(in, "Vso_mph");
  p.CLmaxf = static_cast<float>(vso ? 391.0 * (*gross / *area) / (*vso * *vso) : clmax);
  if (!d.glider) {
    // A glider's Vmax is the calculator's speed of maximum L/D, not a published top speed.
    if (const std::optional<double> vmax = number(in, "Vmax_mph")) p.Vmax = static_cast<float>(*vmax);
    const std::optional<double> bhp = number(in, "BHP");
    if (!bhp) bad(where, "a powered aircraft needs its BHP");
    p.BHP = static_cast<float>(*bhp);
    p.Dp = static_cast<float>(number(in, "Dp_in").value_or(22.0 * std::pow(*bhp, 0.25)));
    p.RPM = static_cast<float>(number(in, "RPM").value_or(2700.0));
  }
  d.estimate.construction = option(a, "construction", kConstructions);
  d.estimate.gear = option(a, "gear", kGears);
  d.estimate.prop = option(a, "prop_type", kProps);
  return d;
}

bool isWeak(const Json& a, const char* key) {
  if (!a.contains("weak")) return false;
  for (const Json& w : a["weak"])
    if (w == key) return true;
  return false;
}

// A record whose stall speed was not found published (null, not missing) cannot become a
// design: it is in the file for its polar and gives no rows here.
bool lacksStallSpeed(const Json& a) {
  const Json& in = a.at("inputs");
  return in.contains("Vs1_mph") && in["Vs1_mph"].is_null();
}

void addRows(const Json& a, const std::string& where, std::vector<ValidationRow>& rows) {
  if (lacksStallSpeed(a)) return;
  const DesignDraft d = draftOf(a, where);
  const DesignResult r = evaluateDesign(finishDesign(d), true, &d.estimate);
  const Json& published = a.at("published");
  for (const Figure& f : kFigures) {
    const std::optional<double> value = number(published, f.key);
    if (!value) continue;
    ValidationRow row;
    row.aircraft = a.at("name").get<std::string>();
    row.figure = f.key;
    row.unit = f.unit;
    row.published = *value;
    row.estimate = some(quantityValue(*findQuantity(f.estimate), r));
    if (!r.failure) row.calculator = f.calculator(r);
    row.weak = isWeak(a, f.key);
    rows.push_back(row);
  }
}

std::string format(const char* pattern, double v) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, v);
  return text;
}

std::string valueCell(std::optional<double> v) { return v ? format("%.4g", *v) : "-"; }
std::string ratioCell(std::optional<double> v, double published) {
  return v ? format("%.2f", *v / published) : "-";
}

}  // namespace

std::vector<ValidationRow> validateAircraft(std::string_view json, const std::string& where) {
  std::vector<ValidationRow> rows;
  try {
    const Json list = Json::parse(json);
    if (!list.is_array()) bad(where, "not a list of aircraft");
    for (std::size_t i = 0; i < list.size(); ++i) addRows(list[i], where + ": aircraft " + std::to_string(i + 1), rows);
  } catch (const Json::exception& e) {
    bad(where, e.what());
  }
  return rows;
}

std::string validationTable(const std::vector<ValidationRow>& rows) {
  std::string text =
      "| aircraft | figure | published | estimate | estimate / published | calculator | calculator / published |\n"
      "|---|---|---|---|---|---|---|\n";
  std::size_t within = 0;
  for (const ValidationRow& r : rows) {
    const bool ok = r.estimate && std::fabs(*r.estimate / r.published - 1.0) <= r.tolerance() + 1e-9;
    within += ok ? 1 : 0;
    text += "| " + r.aircraft + " | " + r.figure + (r.weak ? " (weak)" : "") + " | " + valueCell(r.published) +
            " | " + valueCell(r.estimate) + " | " + ratioCell(r.estimate, r.published) + (ok ? "" : " !") + " | " +
            valueCell(r.calculator) + " | " + ratioCell(r.calculator, r.published) + " |\n";
  }
  text += "\n" + std::to_string(within) + " of " + std::to_string(rows.size()) +
          " published figures within 10 % (15 % where weak) by the estimate; ! marks the others.\n";
  return text;
}

}  // namespace korvane
