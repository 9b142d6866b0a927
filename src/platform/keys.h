// platform: keys as the console receives them.
//
// A key is a character (code page 437 code 1-255; ENTER 13, Esc 27, Tab 9,
// Backspace 8, the Ctrl letters 1-26), a special key (code 0 followed by its PC scan
// code), or Ctrl+Break (which the platform also delivers for a SIGINT).
#pragma once

#include <cstdint>

namespace korvane {

enum class KeyKind : std::uint8_t { Char, Special, Break };

struct Key {
  KeyKind kind = KeyKind::Char;
  std::uint8_t code = 0;  // the character code, or the scan code of a special key
  bool operator==(const Key&) const = default;
};

constexpr Key charKey(std::uint8_t c) { return Key{KeyKind::Char, c}; }
constexpr Key specialKey(std::uint8_t scan) { return Key{KeyKind::Special, scan}; }
constexpr Key breakKey() { return Key{KeyKind::Break, 0}; }

// Character codes of the keys that the editor treats specially.
namespace ch {
constexpr std::uint8_t ctrlC = 3, backspace = 8, tab = 9, ctrlJ = 10, enter = 13, esc = 27;
}

// PC keyboard scan codes of the special keys.
namespace scan {
constexpr std::uint8_t ctrl2 = 3, shiftTab = 15;
constexpr std::uint8_t altQ = 16, altP = 25, altA = 30, altL = 38, altZ = 44, altM = 50;
constexpr std::uint8_t f1 = 59, f10 = 68;
constexpr std::uint8_t home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79, down = 80,
                       pgDn = 81, ins = 82, del = 83;
constexpr std::uint8_t shiftF1 = 84, ctrlF1 = 94, altF1 = 104;  // each followed by F2..F10
constexpr std::uint8_t ctrlPrtSc = 114, ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117,
                       ctrlPgDn = 118, ctrlHome = 119;
constexpr std::uint8_t alt1 = 120, alt0 = 129, altMinus = 130, altEquals = 131, ctrlPgUp = 132;
constexpr std::uint8_t f11 = 133, f12 = 134, shiftF11 = 135, shiftF12 = 136, ctrlF11 = 137,
                       ctrlF12 = 138, altF11 = 139, altF12 = 140;
constexpr std::uint8_t ctrlUp = 141, ctrlDown = 145, ctrlIns = 146, ctrlDel = 147;
}  // namespace scan

}  // namespace korvane
