// The line editor: every key of line entry, as one table row per key (or run of keys)
// saying what the key does and what it does to insert mode.
#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

enum class Edit : std::uint8_t {
  Type, Backspace, Accept, Delete, Left, Right, Home, End, WordLeft, WordRight,
  EraseToEnd, EraseLine, Tab, ToggleInsert, ToggleLabels, Nothing, Bell, Break,
};
enum class Insert : std::uint8_t { Kept, Off, Switched };

struct KeyRule {
  KeyKind kind;
  std::uint8_t first, last;  // the codes this row covers
  Edit edit;
  Insert insert;
};

constexpr KeyKind C = KeyKind::Char;
constexpr KeyKind S = KeyKind::Special;

// The first row that covers a key decides. A special key that no row covers does
// nothing; so does a character code no row covers (there is none but 0).
constexpr KeyRule kKeyRules[] = {
    // Characters typed as themselves, the control codes among them shown as glyphs.
    {C, 32, 255, Edit::Type, Insert::Kept},
    {C, 1, 1, Edit::Type, Insert::Kept},      // Ctrl+A
    {C, 4, 4, Edit::Type, Insert::Kept},      // Ctrl+D
    {C, 15, 17, Edit::Type, Insert::Kept},    // Ctrl+O, Ctrl+P, Ctrl+Q
    {C, 19, 19, Edit::Type, Insert::Kept},    // Ctrl+S
    {C, 22, 26, Edit::Type, Insert::Kept},    // Ctrl+V to Ctrl+Z
    {C, ch::backspace, ch::backspace, Edit::Backspace, Insert::Kept},  // Ctrl+H
    {C, ch::enter, ch::enter, Edit::Accept, Insert::Off},              // Ctrl+M
    {S, scan::del, scan::del, Edit::Delete, Insert::Kept},
    {S, scan::left, scan::left, Edit::Left, Insert::Off},
    {C, 29, 29, Edit::Left, Insert::Off},     // Ctrl+]
    {S, scan::right, scan::right, Edit::Right, Insert::Off},
    {C, 28, 28, Edit::Right, Insert::Off},    // Ctrl+backslash
    {S, scan::home, scan::home, Edit::Home, Insert::Off},
    {C, 11, 11, Edit::Home, Insert::Off},     // Ctrl+K
    {S, scan::end, scan::end, Edit::End, Insert::Off},
    {C, 14, 14, Edit::End, Insert::Off},      // Ctrl+N
    {S, scan::ctrlLeft, scan::ctrlLeft, Edit::WordLeft, Insert::Off},
    {C, 2, 2, Edit::WordLeft, Insert::Off},   // Ctrl+B
    {S, scan::ctrlRight, scan::ctrlRight, Edit::WordRight, Insert::Off},
    {C, 6, 6, Edit::WordRight, Insert::Off},  // Ctrl+F
    {S, scan::ctrlEnd, scan::ctrlEnd, Edit::EraseToEnd, Insert::Off},
    {C, 5, 5, Edit::EraseToEnd, Insert::Off}, // Ctrl+E
    {C, ch::esc, ch::esc, Edit::EraseLine, Insert::Off},
    {C, 21, 21, Edit::EraseLine, Insert::Off},  // Ctrl+U
    {C, ch::tab, ch::tab, Edit::Tab, Insert::Kept},  // Ctrl+I
    {S, scan::ins, scan::ins, Edit::ToggleInsert, Insert::Switched},
    {C, 18, 18, Edit::ToggleInsert, Insert::Switched},  // Ctrl+R
    {C, 20, 20, Edit::ToggleLabels, Insert::Kept},      // Ctrl+T
    {C, ch::ctrlJ, ch::ctrlJ, Edit::Nothing, Insert::Off},  // Ctrl+J, Ctrl+ENTER
    {C, ch::ctrlC, ch::ctrlC, Edit::Break, Insert::Kept},
    {KeyKind::Break, 0, 0, Edit::Break, Insert::Kept},      // Ctrl+Break
    {S, scan::f1, scan::f10, Edit::Nothing, Insert::Kept},
    {S, scan::f11, scan::f12, Edit::Nothing, Insert::Kept},
    // The keys that only ring the bell.
    {S, scan::up, scan::up, Edit::Bell, Insert::Kept},
    {S, scan::down, scan::down, Edit::Bell, Insert::Kept},
    {S, scan::ctrlHome, scan::ctrlHome, Edit::Bell, Insert::Kept},
    {S, scan::ctrlPgDn, scan::ctrlPgDn, Edit::Bell, Insert::Kept},
    {S, scan::pgUp, scan::pgUp, Edit::Bell, Insert::Kept},
    {S, scan::pgDn, scan::pgDn, Edit::Bell, Insert::Kept},
    {S, scan::ctrlPgUp, scan::ctrlPgUp, Edit::Bell, Insert::Kept},
    {S, scan::shiftTab, scan::shiftTab, Edit::Bell, Insert::Kept},
    {S, scan::ctrlPrtSc, scan::ctrlPrtSc, Edit::Bell, Insert::Kept},
    {S, scan::altQ, scan::altP, Edit::Bell, Insert::Kept},  // Alt+Q to Alt+P
    {S, scan::altA, scan::altL, Edit::Bell, Insert::Kept},  // Alt+A to Alt+L
    {S, scan::altZ, scan::altM, Edit::Bell, Insert::Kept},  // Alt+Z to Alt+M
    {S, scan::alt1, scan::altEquals, Edit::Bell, Insert::Kept},  // Alt+1 to Alt+=
    {S, scan::shiftF1, scan::altF1 + 9, Edit::Bell, Insert::Kept},  // Shift, Ctrl, Alt+F1-F10
    {S, scan::shiftF11, scan::altF12, Edit::Bell, Insert::Kept},    // Shift, Ctrl, Alt+F11-F12
    {S, scan::ctrl2, scan::ctrl2, Edit::Bell, Insert::Kept},
    {C, 7, 7, Edit::Bell, Insert::Kept},      // Ctrl+G
    {C, 12, 12, Edit::Bell, Insert::Kept},    // Ctrl+L
    {C, 30, 31, Edit::Bell, Insert::Kept},    // Ctrl+^, Ctrl+_
};

constexpr KeyRule kUnknownKey{S, 0, 0, Edit::Nothing, Insert::Kept};

const KeyRule& ruleFor(Key key) {
  for (const KeyRule& r : kKeyRules)
    if (r.kind == key.kind && key.code >= r.first && key.code <= r.last) return r;
  return kUnknownKey;
}

int length(const LineEditor& e) { return static_cast<int>(e.line.size()); }

void markChanged(LineEditor& e, int from) { e.changedFrom = std::min(e.changedFrom, from); }

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// How long the line becomes when `count` characters are typed at the edit position.
int lengthAfterTyping(const LineEditor& e, int count) {
  if (e.insertMode) return length(e) + count;
  return std::max(length(e), e.pos + count);
}

// Puts one character at the edit position, overwriting or inserting.
void place(LineEditor& e, char c) {
  markChanged(e, e.pos);
  if (!e.insertMode && e.pos < length(e))
    e.line[e.pos] = c;
  else
    e.line.insert(e.line.begin() + e.pos, c);
  ++e.pos;
}

EditAction type(LineEditor& e, char c) {
  if (lengthAfterTyping(e, 1) > kMaxLineLength) return EditAction::Bell;
  place(e, c);
  return EditAction::None;
}

void erase(LineEditor& e, int at, int count) {
  if (count <= 0) return;
  markChanged(e, at);
  e.line.erase(at, count);
}

void backspace(LineEditor& e) {
  if (e.pos == 0) {
    erase(e, 0, length(e) > 0 ? 1 : 0);
    return;
  }
  --e.pos;
  erase(e, e.pos, 1);
}

void wordLeft(LineEditor& e) {
  while (e.pos > 0 && !isWordChar(e.line[e.pos - 1])) --e.pos;
  while (e.pos > 0 && isWordChar(e.line[e.pos - 1])) --e.pos;
}

void wordRight(LineEditor& e) {
  while (e.pos < length(e) && isWordChar(e.line[e.pos])) ++e.pos;
  while (e.pos < length(e) && !isWordChar(e.line[e.pos])) ++e.pos;
}

// Blanks up to the next multiple of 8, typed one by one: at the length limit the
// blanks that still fit are put and the bell rings for the rest.
EditAction tab(LineEditor& e) {
  for (int n = 8 - e.pos % 8; n > 0; --n)
    if (type(e, ' ') == EditAction::Bell) return EditAction::Bell;
  return EditAction::None;
}

EditAction edit(LineEditor& e, Edit what, char c) {
  switch (what) {
    case Edit::Type: return type(e, c);
    case Edit::Backspace: backspace(e); break;
    case Edit::Accept: return EditAction::Accept;
    case Edit::Delete: erase(e, e.pos, e.pos < length(e) ? 1 : 0); break;
    case Edit::Left: e.pos = std::max(0, e.pos - 1); break;
    case Edit::Right:
      if (e.pos == length(e)) return type(e, ' ');
      ++e.pos;
      break;
    case Edit::Home: e.pos = 0; break;
    case Edit::End: e.pos = length(e); break;
    case Edit::WordLeft: wordLeft(e); break;
    case Edit::WordRight: wordRight(e); break;
    case Edit::EraseToEnd: erase(e, e.pos, length(e) - e.pos); break;
    case Edit::EraseLine:
      erase(e, 0, length(e));
      e.pos = 0;
      break;
    case Edit::Tab: return tab(e);
    case Edit::ToggleInsert: break;
    case Edit::ToggleLabels: return EditAction::ToggleLabels;
    case Edit::Nothing: break;
    case Edit::Bell: return EditAction::Bell;
    case Edit::Break:
      e.pos = length(e);
      return EditAction::Break;
  }
  return EditAction::None;
}

}  // namespace

bool isTypingKey(Key key) { return ruleFor(key).edit == Edit::Type; }

EditAction applyKey(LineEditor& e, Key key) {
  const KeyRule& rule = ruleFor(key);
  if (rule.insert == Insert::Off) e.insertMode = false;
  if (rule.insert == Insert::Switched) e.insertMode = !e.insertMode;
  return edit(e, rule.edit, static_cast<char>(key.code));
}

EditAction typeChars(LineEditor& e, std::string_view group) {
  if (lengthAfterTyping(e, static_cast<int>(group.size())) > kMaxLineLength) return EditAction::Bell;
  for (char c : group) place(e, c);
  return EditAction::None;
}

}  // namespace korvane
