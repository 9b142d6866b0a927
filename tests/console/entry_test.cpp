#include <gtest/gtest.h>

#include "console/console.h"
#include "support/console_fixture.h"

namespace korvane {
namespace {

using test::ScriptedConsole;
using test::rowText;

TEST(PromptedEntry, TextAnswersFollowTheTextRules) {
  struct Case {
    const char* typed;
    const char* delivered;
  };
  const Case cases[] = {
      {"", ""},           {"   ", ""},          {"  Glider  ", "Glider"},
      {"\"a, b \"", "a, b "}, {"\"open", "open"}, {"say \"hi\"", "say \"hi\""},
  };
  for (const Case& k : cases) {
    ScriptedConsole t(std::string(k.typed) + "\n");
    EXPECT_EQ(promptText(t.console, "Q"), k.delivered) << k.typed;
  }
}

TEST(PromptedEntry, ARefusedTextIsAnsweredWithRedoFromStart) {
  ScriptedConsole t("Glider, powered\ng\n");
  EXPECT_EQ(promptText(t.console, "Q"), "g");
  EXPECT_EQ(rowText(t.console.screen, 1), "Q? Glider, powered");
  EXPECT_EQ(rowText(t.console.screen, 2), "");
  EXPECT_EQ(rowText(t.console.screen, 3), "Redo from start");
  EXPECT_EQ(rowText(t.console.screen, 4), "Q? g");
  EXPECT_EQ(t.console.screen.cursorRow, 5);
}

TEST(PromptedEntry, TheFailureMessageStandsBetweenTheEmptyRowAndRedoFromStart) {
  ScriptedConsole t("1.5%\n1E400\n5%\n");
  EXPECT_EQ(promptNumber(t.console, "N"), 5.0f);
  const std::vector<std::string> expected = {"N? 1.5%", "", "Type mismatch", "Redo from start",
                                             "N? 1E400", "", "Overflow", "Redo from start", "N? 5%"};
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(rowText(t.console.screen, r), expected[r - 1]) << r;
}

TEST(PromptedEntry, ALongEntryWrapsAndTheLimitIs255Characters) {
  ScriptedConsole t(std::string(300, 'w') + "\n");
  t.script.oneKeyPerRead = true;  // one at a time: exactly the first 255 are taken
  EXPECT_EQ(promptText(t.console, "T"), std::string(255, 'w'));
  EXPECT_EQ(rowText(t.console.screen, 1), "T? " + std::string(77, 'w'));
  EXPECT_EQ(rowText(t.console.screen, 2), std::string(80, 'w'));
  EXPECT_EQ(rowText(t.console.screen, 4), std::string(255 - 77 - 160, 'w'));
  EXPECT_EQ(t.console.screen.cursorRow, 5);
}

TEST(PromptedEntry, The256thCharacterRingsTheBell) {
  ScriptedConsole t(std::string(256, 'a') + "\n");
  t.script.oneKeyPerRead = true;
  t.script.keepFrames = true;
  EXPECT_EQ(promptText(t.console, "T"), std::string(255, 'a'));
  int bells = 0;
  for (const Screen& s : t.script.frames) bells += s.bellsPending;
  EXPECT_EQ(bells, 1);
}

TEST(PromptedEntry, BackspaceAtTheStartRemovesTheFirstCharacter) {
  ScriptedConsole t;
  t.script.script = {charKey('a'), charKey('b'), specialKey(scan::home), charKey(ch::backspace),
                     charKey(ch::enter)};
  EXPECT_EQ(promptText(t.console, "T"), "b");
  EXPECT_EQ(rowText(t.console.screen, 1), "T? b");
}

TEST(PromptedEntry, EnterOnTheFirstRowOfATwoRowEntryContinuesOnTheSecondRow) {
  ScriptedConsole t;
  t.script.script = keysOf(std::string(90, 'x'));
  t.script.script.push_back(specialKey(scan::home));
  t.script.script.push_back(charKey(ch::enter));
  promptText(t.console, "T");
  EXPECT_EQ(t.console.screen.cursorRow, 2);
  EXPECT_EQ(t.console.screen.cursorCol, 1);
  writeChars(t.console, "next");
  EXPECT_EQ(rowText(t.console.screen, 2), "next" + std::string(9, 'x'));
}

TEST(PromptedEntry, APromptEndingInColumn80PutsTheLineOnTheNextRow) {
  ScriptedConsole t("ab\n");
  promptText(t.console, std::string(78, 'p'));
  EXPECT_EQ(rowText(t.console.screen, 1), std::string(78, 'p') + "?");
  EXPECT_EQ(rowText(t.console.screen, 2), "ab");
  EXPECT_EQ(t.console.screen.cursorRow, 3);
}

// An entry that ends in column 80 fills its row as any text does: the cursor waits
// after it, and what follows ENTER starts on the row below, not one row further.
TEST(PromptedEntry, AnEntryEndingInColumn80TakesOneRow) {
  const std::string refused = std::string(76, 'x') + ",";  // "Q? " and 77 characters reach column 80
  const std::string taken(77, 'x');
  ScriptedConsole t(refused + "\n" + taken + "\n");
  EXPECT_EQ(promptText(t.console, "Q"), taken);
  writeChars(t.console, "NEXT");
  const std::vector<std::string> expected = {"Q? " + refused, "", "Redo from start", "Q? " + taken, "NEXT"};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(rowText(t.console.screen, r), expected[r - 1]) << r;
}

TEST(PromptedEntry, AnEntryFillingTheBottomRowScrollsOnlyWhenItGoesOn) {
  ScriptedConsole t(std::string(77, 'x') + "\n");
  t.script.oneKeyPerRead = true;
  t.script.keepFrames = true;
  moveCursor(t.console, 29, 1);
  promptText(t.console, "Q");
  // Waiting for ENTER: the entry still on row 29, the cursor waiting after column 80.
  const Screen& beforeEnter = t.script.frames.back();
  EXPECT_EQ(rowText(beforeEnter, 29), "Q? " + std::string(77, 'x'));
  EXPECT_EQ(beforeEnter.cursorCol, kWaitingWrapColumn);
  EXPECT_EQ(beforeEnter.entryCursor, EntryCursor::Overwrite);
  // ENTER scrolls once: the entry on row 28, an empty row 29 for what follows.
  EXPECT_EQ(rowText(t.console.screen, 28), "Q? " + std::string(77, 'x'));
  EXPECT_EQ(rowText(t.console.screen, 29), "");
  EXPECT_EQ(t.console.screen.cursorRow, 29);
  EXPECT_EQ(t.console.screen.cursorCol, 1);
}

TEST(PromptedEntry, AnEntryOnTheBottomRowScrollsTheWindow) {
  ScriptedConsole t("42\n");
  moveCursor(t.console, 29, 1);
  EXPECT_EQ(promptNumber(t.console, "N"), 42.0f);
  EXPECT_EQ(rowText(t.console.screen, 28), "N? 42");
  EXPECT_EQ(rowText(t.console.screen, 29), "");
  EXPECT_EQ(t.console.screen.cursorRow, 29);
}

TEST(PromptedEntry, TheEntryCursorShowsOnlyWhileEditing) {
  ScriptedConsole t("a\n");
  t.script.oneKeyPerRead = true;
  t.script.keepFrames = true;
  promptText(t.console, "T");
  ASSERT_FALSE(t.script.frames.empty());
  const Screen& waiting = t.script.frames.front();
  EXPECT_EQ(waiting.entryCursor, EntryCursor::Overwrite);
  EXPECT_EQ(waiting.cursorCol, 4);
  EXPECT_EQ(t.console.screen.entryCursor, EntryCursor::Hidden);
}

}  // namespace
}  // namespace korvane
