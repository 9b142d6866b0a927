// One rule for what of an outside text can be shown, in a message and in a drawing.
#include <gtest/gtest.h>

#include <string>

#include "base/message_text.h"

namespace korvane {
namespace {

TEST(MessageText, WhatCannotBeShownIsEscapedInAMessageAndAQuestionMarkInADrawing) {
  struct Case {
    std::string given, message, drawn;
  };
  const Case cases[] = {
      {"plain B=45", "plain B=45", "plain B=45"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x94\x80", "\xc3\xa9t\xc3\xa9 \xe2\x94\x80", "\xc3\xa9t\xc3\xa9 \xe2\x94\x80"},
      {"a\nb\tc", "a\\nb\\tc", "a?b?c"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f", "?[2J?"},
      {"csi\xc2\x9b", "csi\\xc2\\x9b", "csi??"},            // a C1 control, which some terminals obey
      {"bad\xff\xe2\x94 ok", "bad\\xff\\xe2\\x94 ok", "bad??? ok"},  // no whole sequence
      {"cut \xc3", "cut \\xc3", "cut ?"},
      {std::string("nul\0x", 5), "nul\\x00x", "nul?x"},
      // The marks that reorder a line: U+202E would show the rest backwards.
      {"W\xe2\x80\xaex", "W\\xe2\\x80\\xaex", "W???x"},
      {"\xe2\x81\xa6" "a\xe2\x80\x8f\xd8\x9c", "\\xe2\\x81\\xa6a\\xe2\\x80\\x8f\\xd8\\x9c", "???a?????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(messageText(c.given), c.message);
    EXPECT_EQ(drawnText(c.given), c.drawn);
  }
}

}  // namespace
}  // namespace korvane
