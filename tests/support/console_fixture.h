// A console on a scripted key host, and ways to read its screen model as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "support/script_host.h"

namespace korvane::test {

// Whether the console keeps the rows that leave its screen, as it does for a host that
// writes a transcript.
enum class DepartedRows : bool { Dropped, Kept };

struct ScriptedConsole {
  ScriptHost script;
  Console console;

  explicit ScriptedConsole(std::string_view keys = "", int mode = 12,
                           DepartedRows departed = DepartedRows::Dropped) {
    script.script = keysOf(keys);
    script.keepDepartedRows = departed == DepartedRows::Kept;
    initConsole(console, scriptHost(script));
    if (mode != 0) setScreenMode(console, mode);
  }
  // The console's host points into this record: a copy would read the original's keys.
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;
  void addKeys(std::string_view keys) {
    for (const Key& k : keysOf(keys)) script.script.push_back(k);
  }
};

// A row of the screen as text (the character codes), trailing blanks removed.
inline std::string rowText(const Screen& s, int row) {
  std::string text;
  for (int col = 1; col <= kColumns; ++col) text.push_back(static_cast<char>(cellAt(s, row, col).ch));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The rows that have left the screen, as text with trailing blanks removed.
inline std::vector<std::string> departedText(const Screen& s) {
  std::vector<std::string> rows;
  for (const ScreenRow& r : s.departedRows) {
    std::string text;
    for (const Cell& cell : r) text.push_back(static_cast<char>(cell.ch));
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return rows;
}

// The colour (mode 12) or attribute (mode 0) of a cell.
inline int colourAt(const Screen& s, int row, int col) { return cellAt(s, row, col).attr; }

}  // namespace korvane::test
