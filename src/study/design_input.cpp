#include "study/design_input.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <toml++/toml.h>

#include "base/float_text.h"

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
    a.text = shortestText(f->get());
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

}  // namespace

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

std::string acceptedInputNames() {
  std::string names;
  for (const Quantity& q : inputQuantities()) names += std::string(q.symbol) + ", ";
  return names + "kind";
}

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
  if (a.name != "kind") {
    const std::optional<double> n = parseNumber(a.text);
    a.isNumber = n.has_value();
    if (n) a.number = *n;
  }
  return a;
}

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units) {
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
  draft.input.*q->input = *value;
}

InputParameters finishDesign(const DesignDraft& draft) {
  InputParameters in = draft.input;
  in.glider = draft.glider ? 1.0f : 0.0f;
  if (draft.glider) setGliderPropulsion(in);
  return in;
}

}  // namespace korvane
