#include "platform/transcript.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

void put(Screen& s, int row, int col, std::string_view text) {
  for (char c : text) cellAt(s, row, col++) = Cell{static_cast<std::uint8_t>(c), 7};
}

ScreenRow rowOf(std::string_view text) {
  ScreenRow row;
  row.fill(Cell{' ', 7});
  for (std::size_t i = 0; i < text.size(); ++i) row[i] = Cell{static_cast<std::uint8_t>(text[i]), 7};
  return row;
}

TEST(Transcript, DepartedRowsAreLinesWithoutTrailingBlanksAndAreTakenOnce) {
  Screen s;
  s.departedRows = {rowOf("first   "), rowOf(""), rowOf("\x82t\xe9 \xdb")};
  std::string out;
  takeDepartedRows(s, out);
  EXPECT_EQ(out, "first\n\n\xc3\xa9t\xce\x98 \xe2\x96\x88\n");
  EXPECT_TRUE(s.departedRows.empty());
  out.clear();
  takeDepartedRows(s, out);
  EXPECT_EQ(out, "");
}

TEST(Transcript, TheScreenEndsAtItsLastRowThatIsNotBlank) {
  Screen s;
  s.rows = 30;
  s.mode = 12;
  s.cells.fill(Cell{' ', 0});
  put(s, 2, 5, "two");
  put(s, 4, 80, "x");
  cellAt(s, 6, 1) = Cell{0, 0};  // code 0 is blank too
  std::string out;
  appendScreenRows(s, out);
  EXPECT_EQ(out, "\n    two\n\n" + std::string(79, ' ') + "x\n");
}

TEST(Transcript, ABlankScreenWritesNothing) {
  Screen s;
  s.cells.fill(Cell{' ', 7});
  std::string out;
  appendScreenRows(s, out);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace korvane
