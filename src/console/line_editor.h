// console: the line editor of prompted entry, as a record fed one key at a time.
//
// The editor knows only the line, the edit position and insert mode; it never touches
// the screen. Prompted entry feeds it the keys, draws what changed (from changedFrom to
// the end of the line, blanking the cells a shortened line no longer covers, which
// needs the length it drew last) and acts on the returned action: the bell, the
// function-key label line, accepting the line, the break.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace korvane {

// The longest line an entry can hold.
constexpr int kMaxLineLength = 255;
// changedFrom when nothing has changed since the line was last drawn.
constexpr int kNothingChanged = std::numeric_limits<int>::max();

struct LineEditor {
  std::string line;         // 0..255 bytes, code page 437 codes
  int pos = 0;              // the edit position, 0..line.size()
  bool insertMode = false;  // off: overwrite
  // The first position to draw again since the line was last drawn, or
  // kNothingChanged. The drawer sets it back to kNothingChanged.
  int changedFrom = kNothingChanged;
};

// What the caller has to do after a key.
enum class EditAction { None, Bell, ToggleLabels, Accept, Break };

EditAction applyKey(LineEditor& editor, Key key);

// True for the keys that type their own character at the edit position: the codes 32
// to 255 and the control codes that the editor lets through as characters. Only these
// may be gathered into a group for typeChars.
bool isTypingKey(Key key);

// Applies a group of typed-ahead characters (each one a typing key) together: the same
// as typing them one at a time, except that a group that would make the line longer
// than 255 characters is refused as a whole, with the bell.
EditAction typeChars(LineEditor& editor, std::string_view group);

}  // namespace korvane
