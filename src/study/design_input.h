// study: design files (TOML) and --set, read into the assignments of a draft
// (design/draft.h), which checks and applies them.
//
// Every fault is a UsageError: one line naming the file and line, or the argument, the
// name, and what is accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/draft.h"
#include "design/units.h"

namespace korvane {

struct DesignFile {
  std::string path;
  std::optional<UnitSystem> units;     // the file's own `units`
  std::vector<Assignment> assignments;  // in the order of the file, `units` included
};

// Design files longer than this are refused unread (a design is a dozen lines).
constexpr std::size_t kMaxDesignFileBytes = 1 << 20;
// Design files nested deeper than this (dotted keys, tables, arrays) are refused before
// they are parsed: a design file is flat.
constexpr std::size_t kMaxNesting = 8;

DesignFile parseDesignText(std::string_view text, const std::string& path);
DesignFile readDesignFile(const std::string& path);

// Every assignment of the file in its order (its own units, else `units`); the first
// fault by line is the one reported.
void applyDesignFile(DesignDraft& draft, const DesignFile& file, UnitSystem units);
// "NAME=VALUE" of --set.
Assignment parseSetArgument(std::string_view argument);

}  // namespace korvane
