// The line editor on arbitrary key streams.
//
// Input, two bytes a step: the first chooses the kind (a character key, a special key,
// Ctrl+Break, or a group of typed-ahead characters of 1 to 16 bytes, as prompted
// entry gathers them), the second is the code or the group's first character.
//
// Rules after every step: the line is at most 255 characters; 0 <= pos <= its length;
// the characters before changedFrom are those drawn last (nothing changed means the
// line is as drawn). A typed character lands at the edit position and grows the line
// by one in insert mode, or only at its end in overwrite mode. Accept and the label
// switch leave the line alone; a break leaves it too and puts the edit position at its
// end. A group is the same as typing its characters one at a time, and when refused
// leaves the line as it was.
#include <algorithm>
#include <cstdint>
#include <string>

#include "console/line_editor.h"
#include "fuzz_check.h"

namespace {

using korvane::EditAction;
using korvane::Key;
using korvane::LineEditor;

constexpr std::size_t kGroupLimit = 16;

void checkState(const LineEditor& e) {
  FUZZ_REQUIRE(e.line.size() <= static_cast<std::size_t>(korvane::kMaxLineLength));
  FUZZ_REQUIRE(e.pos >= 0 && static_cast<std::size_t>(e.pos) <= e.line.size());
}

// What a drawer that starts at changedFrom would leave on the screen must be the line.
void checkChanged(LineEditor& e, std::string& drawn) {
  if (e.changedFrom == korvane::kNothingChanged) {
    FUZZ_REQUIRE(e.line == drawn);
  } else {
    FUZZ_REQUIRE(e.changedFrom >= 0);
    const std::size_t kept = std::min(static_cast<std::size_t>(e.changedFrom), e.line.size());
    FUZZ_REQUIRE(kept <= drawn.size());
    FUZZ_REQUIRE(e.line.compare(0, kept, drawn, 0, kept) == 0);
  }
  e.changedFrom = korvane::kNothingChanged;
  drawn = e.line;
}

void checkTyped(const LineEditor& before, const LineEditor& after, EditAction action, char c) {
  if (action != EditAction::None) {
    FUZZ_REQUIRE(after.line == before.line && after.pos == before.pos);
    return;
  }
  FUZZ_REQUIRE(after.pos == before.pos + 1 && after.line[before.pos] == c);
  const std::size_t grown = before.insertMode || before.pos == static_cast<int>(before.line.size())
                                ? before.line.size() + 1
                                : before.line.size();
  FUZZ_REQUIRE(after.line.size() == grown);
}

void applyOne(LineEditor& e, Key key) {
  const LineEditor before = e;
  const EditAction action = korvane::applyKey(e, key);
  if (korvane::isTypingKey(key)) checkTyped(before, e, action, static_cast<char>(key.code));
  if (action == EditAction::Accept || action == EditAction::ToggleLabels || action == EditAction::Break)
    FUZZ_REQUIRE(e.line == before.line);
  if (action == EditAction::Accept) FUZZ_REQUIRE(!e.insertMode && e.pos == before.pos);
  if (action == EditAction::ToggleLabels) FUZZ_REQUIRE(e.pos == before.pos);
  if (action == EditAction::Break) FUZZ_REQUIRE(e.pos == static_cast<int>(e.line.size()));
}

void applyGroup(LineEditor& e, const std::string& group) {
  LineEditor oneByOne = e;
  bool rang = false;
  for (char c : group)
    rang = korvane::applyKey(oneByOne, korvane::charKey(static_cast<std::uint8_t>(c))) != EditAction::None || rang;
  const LineEditor before = e;
  const EditAction action = korvane::typeChars(e, group);
  if (action == EditAction::None) {
    FUZZ_REQUIRE(!rang);
    FUZZ_REQUIRE(e.line == oneByOne.line && e.pos == oneByOne.pos && e.insertMode == oneByOne.insertMode);
  } else {
    FUZZ_REQUIRE(action == EditAction::Bell && rang);
    FUZZ_REQUIRE(e.line == before.line && e.pos == before.pos);
  }
}

// The typing keys of up to 16 bytes from `data`, starting with `first`.
std::string groupOf(std::uint8_t first, const std::uint8_t* data, std::size_t count) {
  std::string group;
  auto add = [&](std::uint8_t c) {
    if (korvane::isTypingKey(korvane::charKey(c))) group.push_back(static_cast<char>(c));
  };
  add(first);
  for (std::size_t i = 0; i < count; ++i) add(data[i]);
  return group;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LineEditor editor;
  std::string drawn;  // the line as a drawer would have it on the screen
  std::size_t i = 0;
  while (i + 1 < size) {
    const std::uint8_t kind = data[i], code = data[i + 1];
    i += 2;
    switch (kind % 8) {
      case 0: case 1: case 2: case 3: applyOne(editor, korvane::charKey(code)); break;
      case 4: case 5: applyOne(editor, korvane::specialKey(code)); break;
      case 6: applyOne(editor, korvane::breakKey()); break;
      default: {
        const std::size_t extra = std::min<std::size_t>((kind >> 3) % kGroupLimit, size - i);
        const std::string group = groupOf(code, data + i, extra);
        i += extra;
        if (!group.empty()) applyGroup(editor, group);
      }
    }
    checkState(editor);
    checkChanged(editor, drawn);
  }
  return 0;
}
