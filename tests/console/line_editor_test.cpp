#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvane {
namespace {

LineEditor editorAt(std::string line, int pos, bool insertMode) {
  LineEditor e;
  e.line = std::move(line);
  e.pos = pos;
  e.insertMode = insertMode;
  return e;
}

std::string printable(const std::string& s) {
  std::string out;
  for (char c : s) out += (static_cast<unsigned char>(c) < 32) ? "^" + std::to_string(c) : std::string(1, c);
  return out;
}

constexpr Key chr(char c) { return charKey(static_cast<std::uint8_t>(c)); }

struct KeyCase {
  const char* what;
  std::string line;
  int pos;
  bool insertMode;
  Key key;
  std::string wantLine;
  int wantPos;
  bool wantInsert;
  EditAction wantAction = EditAction::None;
};

// One row per key of the editor: the line before, the key, the line after.
const std::vector<KeyCase> kKeyCases = {
    {"overwrite inside", "abc", 1, false, chr('x'), "axc", 2, false},
    {"overwrite at the end adds", "ab", 2, false, chr('x'), "abx", 3, false},
    {"insert inside", "abc", 1, true, chr('x'), "axbc", 2, true},
    {"code 255 is a character", "", 0, false, charKey(255), "\xff", 1, false},
    {"Ctrl+A types code 1", "ab", 1, true, charKey(1), std::string("a\1b"), 2, true},
    {"Ctrl+D types code 4", "", 0, false, charKey(4), "\4", 1, false},
    {"Ctrl+O types code 15", "", 0, false, charKey(15), "\17", 1, false},
    {"Ctrl+Q types code 17", "", 0, false, charKey(17), "\21", 1, false},
    {"Ctrl+S types code 19", "", 0, false, charKey(19), "\23", 1, false},
    {"Ctrl+V types code 22", "", 0, false, charKey(22), "\26", 1, false},
    {"Ctrl+Z types code 26", "", 0, false, charKey(26), "\32", 1, false},
    {"Backspace inside", "abc", 2, true, charKey(ch::backspace), "ac", 1, true},
    {"Backspace at 0 removes the first", "abc", 0, false, charKey(ch::backspace), "bc", 0, false},
    {"Backspace at 0 of an empty line", "", 0, false, charKey(ch::backspace), "", 0, false},
    {"ENTER accepts anywhere", "abc", 1, true, charKey(ch::enter), "abc", 1, false, EditAction::Accept},
    {"Del inside", "abc", 1, true, specialKey(scan::del), "ac", 1, true},
    {"Del at the end", "abc", 3, false, specialKey(scan::del), "abc", 3, false},
    {"Left", "abc", 2, true, specialKey(scan::left), "abc", 1, false},
    {"Left at 0", "abc", 0, true, specialKey(scan::left), "abc", 0, false},
    {"Ctrl+] is Left", "abc", 2, true, charKey(29), "abc", 1, false},
    {"Right", "abc", 1, true, specialKey(scan::right), "abc", 2, false},
    {"Right at the end adds a blank", "ab", 2, true, specialKey(scan::right), "ab ", 3, false},
    {"Ctrl+\\ is Right", "ab", 2, false, charKey(28), "ab ", 3, false},
    {"Home", "abc", 2, true, specialKey(scan::home), "abc", 0, false},
    {"Ctrl+K is Home", "abc", 2, true, charKey(11), "abc", 0, false},
    {"End", "abc", 1, true, specialKey(scan::end), "abc", 3, false},
    {"Ctrl+N is End", "abc", 1, true, charKey(14), "abc", 3, false},
    {"Ctrl+Left from inside a word", "ab  cd", 5, true, specialKey(scan::ctrlLeft), "ab  cd", 4, false},
    {"Ctrl+Left over blanks", "ab  cd", 4, false, specialKey(scan::ctrlLeft), "ab  cd", 0, false},
    {"Ctrl+Left at 0", "ab", 0, false, specialKey(scan::ctrlLeft), "ab", 0, false},
    {"Ctrl+B is Ctrl+Left", "x-y.z", 5, true, charKey(2), "x-y.z", 4, false},
    {"Ctrl+Right to the next word", "12  ab", 0, true, specialKey(scan::ctrlRight), "12  ab", 4, false},
    {"Ctrl+Right stops at the end", "12  ab", 4, false, specialKey(scan::ctrlRight), "12  ab", 6, false},
    {"Ctrl+F is Ctrl+Right", "a,b", 0, true, charKey(6), "a,b", 2, false},
    {"Ctrl+End erases to the end", "abcd", 2, true, specialKey(scan::ctrlEnd), "ab", 2, false},
    {"Ctrl+End at 0 empties", "abcd", 0, false, specialKey(scan::ctrlEnd), "", 0, false},
    {"Ctrl+E is Ctrl+End", "abcd", 1, false, charKey(5), "a", 1, false},
    {"Esc erases the line", "abcd", 2, true, charKey(ch::esc), "", 0, false},
    {"Ctrl+U is Esc", "abcd", 4, false, charKey(21), "", 0, false},
    {"Tab at 3 puts five blanks", "abc", 3, false, charKey(ch::tab), "abc     ", 8, false},
    {"Tab at 8 puts eight blanks", "abcdefgh", 8, false, charKey(ch::tab), "abcdefgh        ", 16, false},
    {"Tab overwrites inside", "abcdefghij", 0, false, charKey(ch::tab), "        ij", 8, false},
    {"Tab inserts in insert mode", "ab", 0, true, charKey(ch::tab), "        ab", 8, true},
    {"Ins switches on", "ab", 1, false, specialKey(scan::ins), "ab", 1, true},
    {"Ins switches off", "ab", 1, true, specialKey(scan::ins), "ab", 1, false},
    {"Ctrl+R is Ins", "ab", 1, false, charKey(18), "ab", 1, true},
    {"Ctrl+T toggles the labels", "ab", 1, true, charKey(20), "ab", 1, true, EditAction::ToggleLabels},
    {"Ctrl+J switches insert off", "ab", 1, true, charKey(ch::ctrlJ), "ab", 1, false},
    {"Ctrl+C breaks at the end", "abc", 1, true, charKey(ch::ctrlC), "abc", 3, true, EditAction::Break},
    {"Ctrl+Break breaks at the end", "abc", 0, false, breakKey(), "abc", 3, false, EditAction::Break},
};

TEST(LineEditor, EveryKeyHasItsEffect) {
  for (const KeyCase& c : kKeyCases) {
    LineEditor e = editorAt(c.line, c.pos, c.insertMode);
    const EditAction action = applyKey(e, c.key);
    EXPECT_EQ(printable(e.line), printable(c.wantLine)) << c.what;
    EXPECT_EQ(e.pos, c.wantPos) << c.what;
    EXPECT_EQ(e.insertMode, c.wantInsert) << c.what;
    EXPECT_EQ(action, c.wantAction) << c.what;
  }
}

// Keys that leave line, position and insert mode alone and only give an action.
TEST(LineEditor, BellKeysAndDeadKeysChangeNothing) {
  const std::vector<Key> bells = {
      specialKey(scan::up),       specialKey(scan::down),      specialKey(scan::ctrlHome),
      specialKey(scan::ctrlPgDn), specialKey(scan::pgUp),      specialKey(scan::pgDn),
      specialKey(scan::ctrlPgUp), specialKey(scan::shiftTab),  specialKey(scan::ctrlPrtSc),
      specialKey(scan::altQ),     specialKey(scan::altP),      specialKey(scan::altA),
      specialKey(scan::altL),     specialKey(scan::altZ),      specialKey(scan::altM),
      specialKey(scan::alt1),     specialKey(scan::alt0),      specialKey(scan::altMinus),
      specialKey(scan::altEquals), specialKey(scan::shiftF1),  specialKey(scan::ctrlF1 + 9),
      specialKey(scan::altF1),    specialKey(scan::altF1 + 9), specialKey(scan::shiftF11),
      specialKey(scan::ctrlF12),  specialKey(scan::altF12),    specialKey(scan::ctrl2),
      charKey(7),                 charKey(12),                 charKey(30),
      charKey(31),
  };
  const std::vector<Key> dead = {
      specialKey(scan::f1),     specialKey(scan::f10),    specialKey(scan::f11),
      specialKey(scan::f12),    specialKey(scan::ctrlUp), specialKey(scan::ctrlDown),
      specialKey(scan::ctrlIns), specialKey(scan::ctrlDel), specialKey(1),
      specialKey(255),          charKey(0),
  };
  for (const auto& [keys, want] : {std::pair{bells, EditAction::Bell}, std::pair{dead, EditAction::None}})
    for (Key k : keys) {
      LineEditor e = editorAt("ab", 1, true);
      EXPECT_EQ(applyKey(e, k), want) << int(k.kind) << ":" << int(k.code);
      EXPECT_EQ(e.line, "ab");
      EXPECT_EQ(e.pos, 1);
      EXPECT_TRUE(e.insertMode) << int(k.kind) << ":" << int(k.code);
    }
}

EditAction typeAll(LineEditor& e, std::string_view text) {
  EditAction last = EditAction::None;
  for (char c : text) last = applyKey(e, chr(c));
  return last;
}

TEST(LineEditor, MovementSwitchesInsertOffSoTypingReplaces) {
  LineEditor e = editorAt("abcd", 4, false);
  applyKey(e, specialKey(scan::ins));
  applyKey(e, specialKey(scan::home));
  typeAll(e, "XY");
  EXPECT_EQ(e.line, "XYcd");

  LineEditor inserting = editorAt("abcd", 4, false);
  applyKey(inserting, specialKey(scan::ins));
  applyKey(inserting, specialKey(scan::ctrlLeft));
  applyKey(inserting, specialKey(scan::ins));
  typeAll(inserting, "XY");
  EXPECT_EQ(inserting.line, "XYabcd");
}

TEST(LineEditor, TheLineNeverPassesTwoHundredFiftyFiveCharacters) {
  LineEditor e;
  EXPECT_EQ(typeAll(e, std::string(255, 'a')), EditAction::None);
  EXPECT_EQ(applyKey(e, chr('b')), EditAction::Bell);  // the 256th
  EXPECT_EQ(e.line, std::string(255, 'a'));
  EXPECT_EQ(applyKey(e, specialKey(scan::right)), EditAction::Bell);
  EXPECT_EQ(e.line.size(), 255u);

  e.pos = 10;  // overwriting inside a full line still works
  EXPECT_EQ(applyKey(e, chr('z')), EditAction::None);
  EXPECT_EQ(e.line[10], 'z');
  e.insertMode = true;  // inserting into it does not
  EXPECT_EQ(applyKey(e, chr('y')), EditAction::Bell);
  EXPECT_EQ(e.line.size(), 255u);
  EXPECT_EQ(e.pos, 11);
}

TEST(LineEditor, TabAtTheLimitPutsTheBlanksThatFitThenRings) {
  LineEditor e = editorAt(std::string(250, 'a'), 250, false);
  EXPECT_EQ(applyKey(e, charKey(ch::tab)), EditAction::Bell);  // 6 wanted, 5 fit
  EXPECT_EQ(e.line, std::string(250, 'a') + "     ");
  EXPECT_EQ(e.pos, 255);
}

TEST(LineEditor, AGroupActsAsItsCharactersOneByOne) {
  for (bool insert : {false, true}) {
    LineEditor grouped = editorAt("abcdef", 2, insert);
    LineEditor single = grouped;
    EXPECT_EQ(typeChars(grouped, "WXYZ\1"), EditAction::None);
    for (char c : std::string("WXYZ\1")) applyKey(single, chr(c));
    EXPECT_EQ(grouped.line, single.line);
    EXPECT_EQ(grouped.pos, single.pos);
    EXPECT_EQ(grouped.changedFrom, 2);
  }
}

TEST(LineEditor, AGroupThatWouldPassTheLimitIsRefusedWhole) {
  LineEditor e = editorAt(std::string(250, 'a'), 250, false);
  EXPECT_EQ(typeChars(e, "123456"), EditAction::Bell);
  EXPECT_EQ(e.line.size(), 250u);
  EXPECT_EQ(e.pos, 250);
  EXPECT_EQ(e.changedFrom, kNothingChanged);
  EXPECT_EQ(typeChars(e, "12345"), EditAction::None);  // exactly to 255 is fine
  EXPECT_EQ(e.line.size(), 255u);

  LineEditor full = editorAt(std::string(255, 'a'), 100, false);  // overwriting inside
  EXPECT_EQ(typeChars(full, std::string(16, 'z')), EditAction::None);
  EXPECT_EQ(full.line.substr(100, 16), std::string(16, 'z'));
  full.insertMode = true;
  EXPECT_EQ(typeChars(full, "q"), EditAction::Bell);
}

TEST(LineEditor, TypingKeysAreTheOnesThatPutTheirOwnCharacter) {
  for (Key k : {chr('a'), chr(' '), charKey(255), charKey(1), charKey(26), charKey(19)})
    EXPECT_TRUE(isTypingKey(k)) << int(k.code);
  for (Key k : {charKey(ch::backspace), charKey(ch::enter), charKey(ch::tab), charKey(ch::ctrlC),
                charKey(ch::esc), charKey(7), specialKey('a'), breakKey()})
    EXPECT_FALSE(isTypingKey(k)) << int(k.code);
}

// A drawer that, like prompted entry, redraws only from changedFrom and blanks what a
// shortened line no longer covers, must always show exactly the line.
TEST(LineEditor, RedrawingFromChangedFromKeepsTheShownLineExact) {
  const std::vector<Key> keys = {
      chr('a'), chr('b'), chr('1'), chr(' '), charKey(ch::backspace), charKey(ch::tab),
      specialKey(scan::del), specialKey(scan::left), specialKey(scan::right),
      specialKey(scan::home), specialKey(scan::end), specialKey(scan::ctrlLeft),
      specialKey(scan::ctrlRight), specialKey(scan::ctrlEnd), specialKey(scan::ins),
      charKey(ch::esc), specialKey(scan::up),
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
  LineEditor e;
  std::string shown;
  for (int i = 0; i < 20000; ++i) {
    const Key k = (i % 97 == 0) ? charKey(ch::esc) : keys[pick(random)];
    applyKey(e, k);
    if (e.changedFrom != kNothingChanged) {
      const std::size_t from = static_cast<std::size_t>(e.changedFrom);
      ASSERT_LE(from, e.line.size() + 1);
      if (shown.size() < e.line.size()) shown.resize(e.line.size(), '?');
      shown.replace(from, e.line.size() - std::min(from, e.line.size()), e.line, std::min(from, e.line.size()));
      e.changedFrom = kNothingChanged;
    }
    shown.resize(e.line.size());  // blank what the line no longer covers
    ASSERT_EQ(shown, e.line) << "after key " << i;
    ASSERT_LE(e.pos, static_cast<int>(e.line.size()));
  }
}

}  // namespace
}  // namespace korvane
