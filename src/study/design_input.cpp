#include "study/design_input.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>
#include <toml++/toml.h>

#include "base/float_text.h"
#include "model/design.h"

namespace korvane {

namespace {

[[noreturn]] void fail(const std::string& where, std::string_view name, std::string_view what) {
  std::string m = where;
  if (!name.empty()) m += ": " + std::string(name);
  m += ": ";
  m += what;
  throw UsageError{m};
}

std::string numberAccepted(const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  std::string text = "accepted: a number";
  if (!unit.empty()) text += " in " + std::string(unit);
  return text + ", at most 3.4028235e+38 in magnitude";
}

std::string place(const std::string& path, const toml::source_region& at) {
  return path + ":" + std::to_string(at.begin.line);
}

[[noreturn]] void notToml(const std::string& path, const toml::parse_error& e) {
  fail(place(path, e.source()), "", "not a TOML design file: " + std::string(e.description()) +
                                        "; accepted: NAME = VALUE lines");
}

// What a value of the file that is neither a number nor a text is.
std::string_view valueKind(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    default: return "a TOML value";
  }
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
    std::ostringstream written;
    if (node.is_table() || node.is_array()) written << valueKind(node).substr(valueKind(node).find(' ') + 1);
    else node.visit([&](const auto& value) { written << value; });
    a.text = written.str();
    a.kind = std::string(valueKind(node));
  }
  return a;
}

// A design file is flat; the parser recurses once a level, so a file nested without
// bound would overflow the stack. This counts the levels as the parser will see them
// (the dotted parts of a key or a table header, and the arrays and inline tables of a
// value) without parsing, and refuses a file that passes kMaxNesting.
class NestingScan {
 public:
  NestingScan(std::string_view text, const std::string& path) : text_(text), path_(path) {}

  void run() {
    while (at_ < text_.size()) step();
  }

 private:
  enum class Open : std::uint8_t { Array, InlineTable };

  void step() {
    const char ch = text_[at_];
    if (ch == '"' || ch == '\'') return skipString(ch);
    ++at_;
    switch (ch) {
      case '\n':
        ++line_;
        if (open_.empty()) startKey();
        return;
      case '#':
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        return;
      case '=':
        inKey_ = false;
        return;
      case '.':
        if (inKey_ || inHeader_) deeper(dots_);
        return;
      case ',':
        if (!open_.empty() && open_.back() == Open::InlineTable) startKey();
        return;
      case '[':
        if (inKey_ && open_.empty()) {
          inHeader_ = true;  // a table header: [a.b] or [[a.b]]
          if (at_ < text_.size() && text_[at_] == '[') ++at_;
          deeper(dots_);
        } else {
          push(Open::Array);
        }
        return;
      case '{':
        push(Open::InlineTable);
        startKey();
        return;
      case ']':
      case '}':
        if (inHeader_) {
          inHeader_ = false;
          inKey_ = false;
        } else if (!open_.empty()) {
          open_.pop_back();
          if (!open_.empty() && open_.back() == Open::InlineTable) inKey_ = false;
        }
        return;
      default:
        return;
    }
  }

  void startKey() {
    inKey_ = true;
    dots_ = 0;
  }

  void push(Open what) {
    open_.push_back(what);
    check();
  }

  void deeper(std::size_t& count) {
    ++count;
    check();
  }

  void check() {
    if (open_.size() + dots_ <= kMaxNesting) return;
    // A fault on an earlier line comes first: the lines before this one are shallow
    // enough to parse.
    const std::size_t lineStart = text_.rfind('\n', at_ - 1);
    try {
      (void)toml::parse(text_.substr(0, lineStart == std::string_view::npos ? 0 : lineStart), path_);
    } catch (const toml::parse_error& e) {
      if (e.source().begin.line < line_) notToml(path_, e);
    }
    fail(path_ + ":" + std::to_string(line_), "",
         "nested more than " + std::to_string(kMaxNesting) + " levels deep; accepted: a flat design file, NAME = VALUE lines");
  }

  // A text, a quoted key or a multi-line text; its lines still count.
  void skipString(char quote) {
    const bool multi = text_.substr(at_, 3) == std::string(3, quote);
    at_ += multi ? 3 : 1;
    while (at_ < text_.size()) {
      const char ch = text_[at_];
      if (ch == '\n') {
        ++line_;
        if (!multi) return;  // an unfinished text: the parser says so
      }
      if (ch == '\\' && quote == '"') {
        at_ += 2;
        continue;
      }
      if (ch == quote && (!multi || text_.substr(at_, 3) == std::string(3, quote))) {
        at_ += multi ? 3 : 1;
        return;
      }
      ++at_;
    }
  }

  std::string_view text_;
  const std::string& path_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::vector<Open> open_;
  bool inKey_ = true;
  bool inHeader_ = false;
  std::size_t dots_ = 0;
};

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
    if (!a.isNumber) fail(a.where, a.name, "\"" + cut(a.text) + "\" is not a number; " + accepted);
    const std::optional<float> value = fromUnits(a.number, Dimension::Area, units);
    if (!value || !(*value > 0)) fail(a.where, a.name, cut(a.text) + " is out of range; " + accepted);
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

}  // namespace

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

std::string acceptedInputNames() { return variableInputNames() + ", kind, S, construction, gear, prop"; }

std::optional<bool> parseKind(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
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
  if (text == "us") return UnitSystem::Us;
  if (text == "si") return UnitSystem::Si;
  return std::nullopt;
}

DesignFile parseDesignText(std::string_view text, const std::string& path) {
  DesignFile file;
  file.path = path;
  NestingScan(text, path).run();
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    notToml(path, e);
  }
  // In the order of the file, so that the first fault by line is the one reported.
  std::vector<std::pair<toml::source_position, Assignment>> entries;
  for (auto&& [key, node] : table)
    entries.emplace_back(key.source().begin, assignmentOf(place(path, key.source()), key.str(), node));
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first.line != b.first.line ? a.first.line < b.first.line : a.first.column < b.first.column;
  });
  for (auto& [at, a] : entries) {
    if (a.name == "units" && !a.isNumber && a.kind.empty()) file.units = parseUnits(a.text);
    file.assignments.push_back(std::move(a));
  }
  return file;
}

void applyDesignFile(DesignDraft& draft, const DesignFile& file, UnitSystem units) {
  for (const Assignment& a : file.assignments) {
    if (a.name != "units") {
      applyAssignment(draft, a, file.units.value_or(units));
    } else if (a.isNumber || !a.kind.empty() || !parseUnits(a.text)) {
      fail(a.where, a.name, "accepted: \"us\" or \"si\"");
    }
  }
}

DesignFile readDesignFile(const std::string& path) { return parseDesignText(readAll(path), path); }

Assignment parseSetArgument(std::string_view argument) {
  Assignment a;
  a.where = "--set " + cut(argument);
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

std::vector<std::string_view> inputNames() {
  std::vector<std::string_view> names;
  for (const Quantity& q : inputQuantities()) names.push_back(q.symbol);
  for (const char* name : {"kind", "S", "construction", "gear", "prop"}) names.emplace_back(name);
  return names;
}

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units) {
  if (applyEstimateInput(draft, a, units)) return;
  if (a.name == "kind") {
    const std::optional<bool> glider = a.isNumber || !a.kind.empty() ? std::nullopt : parseKind(a.text);
    if (!glider) fail(a.where, a.name, "accepted: \"glider\" or \"powered\" (or g, p; in any case)");
    draft.glider = *glider;
    return;
  }
  const Quantity* q = findQuantity(a.name);
  if (q == nullptr || q->input == nullptr)
    fail(a.where, cut(a.name), "unknown name; " + didYouMean(a.name, inputNames()) + "accepted: " + acceptedInputNames());
  if (!a.kind.empty()) fail(a.where, a.name, cut(a.text) + " is " + a.kind + ", not a number; " + numberAccepted(*q, units));
  if (!a.isNumber) fail(a.where, a.name, "\"" + cut(a.text) + "\" is not a number; " + numberAccepted(*q, units));
  const std::optional<float> value = fromUnits(a.number, q->dimension, units);
  if (!value) fail(a.where, a.name, cut(a.text) + " is out of range; " + numberAccepted(*q, units));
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
