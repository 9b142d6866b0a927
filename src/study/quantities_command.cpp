// The quantities command: every symbol a design file, --set, --vary, --columns and the
// outputs name, with what it is, its unit in both systems and the kind that has it;
// and the keys that take a text, with the values they accept.
#include <nlohmann/json.hpp>

#include "study/command_line.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

// A symbol of the listing: its group and where it is given or shown.
struct Listed {
  std::string_view symbol, description;
  Dimension dimension;
  Shown shown;
  std::string_view group;
};

constexpr std::string_view kGroups[] = {
    "entered figures (a design file, --set, --vary)",
    "the calculator's derived quantities (the report; study columns)",
    "the calculator's table figures (design --table; study columns)",
    "the performance estimate's figures (study columns)",
    "columns of one design's table (design --table, plot --columns)",
};

std::vector<Listed> listing() {
  std::vector<Listed> list;
  const std::span<const Quantity> groups[] = {inputQuantities(), outputQuantities(), figureQuantities(),
                                              estimateQuantities()};
  for (std::size_t g = 0; g < std::size(groups); ++g)
    for (const Quantity& q : groups[g]) list.push_back({q.symbol, q.description, q.dimension, q.shown, kGroups[g]});
  for (const TableColumn& c : tableColumns())
    list.push_back({c.symbol, c.description, c.dimension, c.shown, kGroups[4]});
  return list;
}

std::string_view kindText(Shown shown) {
  return shown == Shown::All ? "both" : shown == Shown::Powered ? "powered" : "glider";
}

std::string joined(const std::vector<std::string_view>& values, std::string_view separator) {
  std::string text;
  for (std::string_view v : values) text += (text.empty() ? "" : std::string(separator)) + std::string(v);
  return text;
}

std::string quantitiesText(const std::vector<Listed>& list) {
  std::string text = "Korvane's quantities: each symbol, its unit in US and SI units, which kind of\n"
                     "aircraft has it (both, powered or glider) and what it is.\n";
  std::string_view group;
  std::vector<std::vector<std::string>> rows;
  const auto flush = [&] {
    if (!rows.empty()) text += layOutText(rows, std::vector<bool>(rows.front().size(), true));
    rows.clear();
  };
  for (const Listed& l : list) {
    if (l.group != group) {
      flush();
      group = l.group;
      text += "\n" + std::string(1, static_cast<char>(std::toupper(group[0]))) + std::string(group.substr(1)) + "\n";
      rows.push_back({"symbol", "US", "SI", "kind", "meaning"});
    }
    const std::string us(unitName(l.dimension, UnitSystem::Us));
    const std::string si(unitName(l.dimension, UnitSystem::Si));
    rows.push_back({std::string(l.symbol), us.empty() ? "-" : us, si.empty() ? "-" : si, std::string(kindText(l.shown)),
                    std::string(l.description)});
  }
  flush();
  text += "\nKeys that take a text (a design file, --set)\n";
  rows.push_back({"key", "kind", "accepted values and meaning"});
  for (const TextKey& k : textKeys())
    rows.push_back({std::string(k.name), std::string(kindText(k.shown)),
                    joined(k.values, "|") + ": " + std::string(k.description)});
  rows.push_back({"S", "both", "a number: the wing area, FT2 (SI m2); CLmax then follows from S, Vs1 and W"});
  flush();
  text += "\nOptional numbers (a design file, --set)\n";
  rows.push_back({"key", "US", "SI", "meaning"});
  for (const NumberKey& k : numberKeys()) {
    const std::string us(unitName(k.dimension, UnitSystem::Us));
    const std::string si(unitName(k.dimension, UnitSystem::Si));
    rows.push_back({std::string(k.name), us.empty() ? "-" : us, si.empty() ? "-" : si, std::string(k.description)});
  }
  flush();
  return text;
}

std::string quantitiesJson(const std::vector<Listed>& list) {
  Json q = Json::array();
  for (const Listed& l : list)
    q.push_back({{"symbol", std::string(l.symbol)},
                 {"description", std::string(l.description)},
                 {"unit", {{"us", std::string(unitName(l.dimension, UnitSystem::Us))},
                           {"si", std::string(unitName(l.dimension, UnitSystem::Si))}}},
                 {"kind", std::string(kindText(l.shown))},
                 {"group", std::string(l.group)}});
  Json keys = Json::array();
  for (const TextKey& k : textKeys()) {
    Json values = Json::array();
    for (std::string_view v : k.values) values.push_back(std::string(v));
    keys.push_back({{"key", std::string(k.name)}, {"values", values}, {"description", std::string(k.description)},
                    {"kind", std::string(kindText(k.shown))}});
  }
  Json numbers = Json::array();
  for (const NumberKey& k : numberKeys())
    numbers.push_back({{"key", std::string(k.name)}, {"description", std::string(k.description)},
                       {"unit", {{"us", std::string(unitName(k.dimension, UnitSystem::Us))},
                                 {"si", std::string(unitName(k.dimension, UnitSystem::Si))}}}});
  return Json{{"quantities", q}, {"text_keys", keys}, {"number_keys", numbers}}.dump(2) + "\n";
}

}  // namespace

int runQuantities(const Options& o, CommandIo& io, const StudyEnvironment&) {
  std::vector<Listed> list = listing();
  // A kind given (--kind, or the file's) lists that kind's quantities alone.
  if (!o.kind.empty() || !o.file.empty()) {
    const Setup s = setUp(o);
    std::erase_if(list, [&](const Listed& l) { return !shownFor(l.shown, s.draft.glider); });
  }
  const std::string text = o.outputFormat == OutputFormat::Json ? quantitiesJson(list) : quantitiesText(list);
  return writeOutput(o, io, [&](OutputStream& out) { put(out, text); });
}

}  // namespace korvane
