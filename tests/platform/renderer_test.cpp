#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/cp437_glyphs.h"
#include "vterm_support.h"

namespace korvane {
namespace {

using test::isColourParameter;
using test::sgrParameters;
using test::VirtualTerminal;

Screen modeScreen(int mode) {
  Screen s;
  s.mode = mode;
  s.rows = mode == 12 ? kGraphicsModeRows : kTextModeRows;
  s.cells.fill(blankCell(mode));
  return s;
}

void put(Screen& s, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) cellAt(s, row, col++) = Cell{static_cast<std::uint8_t>(c), attr};
}

// Every code page 437 code, in all 16 colours (mode 12) or a spread of attributes with
// background and blink (mode 0).
Screen busyScreen(int mode) {
  Screen s = modeScreen(mode);
  for (int i = 0; i < 256 * 4; ++i) {
    const int row = 1 + i / kColumns, col = 1 + i % kColumns;
    const auto attr = static_cast<std::uint8_t>(mode == 12 ? i % 16 : (i * 37) % 256);
    cellAt(s, row, col) = Cell{static_cast<std::uint8_t>(i % 256), attr};
  }
  put(s, s.rows, 1, "last row", mode == 12 ? 14 : 0x1E);
  return s;
}

struct Colours {
  int fg, bg;
  bool blink;
};
Colours coloursOf(const Screen& s, const Cell& c) {
  if (s.mode == 12) return {c.attr & 15, 0, false};
  return {c.attr & 15, (c.attr >> 4) & 7, (c.attr & 0x80) != 0};
}

::testing::AssertionResult colourIs(const VirtualTerminal& t, VTermColor colour, int n, ColourDepth depth) {
  if (depth == ColourDepth::TrueColour) {
    const Rgb want = paletteRgb(n);
    if (VTERM_COLOR_IS_RGB(&colour) && colour.rgb.red == want.r && colour.rgb.green == want.g &&
        colour.rgb.blue == want.b)
      return ::testing::AssertionSuccess();
  } else if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == ansiColourIndex(n)) {
    return ::testing::AssertionSuccess();
  }
  (void)t;
  return ::testing::AssertionFailure() << "colour is not palette colour " << n;
}

// The terminal shows the screen model: every cell of the mode's area with its glyph and
// colours, every other cell blank in the terminal's own colours.
void expectShows(const VirtualTerminal& t, const Screen& s, ColourDepth depth) {
  for (int row = 1; row <= t.rows; ++row) {
    for (int col = 1; col <= t.columns; ++col) {
      const VTermScreenCell got = t.cell(row, col);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
      if (row > s.rows || col > kColumns) {
        ASSERT_EQ(t.glyph(row, col), U' ');
        ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg));
        continue;
      }
      const Cell& c = cellAt(s, row, col);
      ASSERT_EQ(t.glyph(row, col), cp437Glyph(c.ch));
      const Colours want = coloursOf(s, c);
      ASSERT_TRUE(colourIs(t, got.bg, want.bg, depth));
      if (cp437IsBlank(c.ch)) continue;  // a blank shows no foreground
      ASSERT_TRUE(colourIs(t, got.fg, want.fg, depth));
      ASSERT_EQ(got.attrs.blink != 0, want.blink);
      ASSERT_FALSE(got.attrs.reverse);
    }
  }
}

std::string frame(Renderer& r, const Screen& s) {
  std::string out;
  renderFrame(r, s, out);
  return out;
}

// A renderer started on a terminal of its size.
struct Rendered {
  VirtualTerminal t;
  Renderer r;
  Rendered(int rows, int columns, ColourDepth depth, Charset charset = Charset::Utf8) : t(rows, columns) {
    startRenderer(r, rows, columns, depth, charset);
  }
};

class RendererDepth : public ::testing::TestWithParam<ColourDepth> {};

// A terminal of `rows` x `columns` shows the last of `screens` after each was a frame, and
// `between` (if any) ran after the first: the terminal changed behind the renderer.
struct FramesCase {
  const char* name;
  int rows, columns;
  std::vector<Screen> screens;
  void (*between)(VirtualTerminal&, Renderer&) = nullptr;
};

Screen withEdge(Screen s) {
  for (int row = 1; row <= 30; ++row) put(s, row, 75, "edge!", 15);
  return s;
}

Screen withRowsBelow(Screen s) {
  for (int row = 26; row <= 30; ++row) put(s, row, 1, "row below", 10);
  return s;
}

const FramesCase kFramesCases[] = {
    {"mode 0", 30, 80, {busyScreen(0)}},
    {"mode 12", 30, 80, {busyScreen(12)}},
    {"a larger terminal keeps everything outside the mode blank", 40, 120, {withEdge(busyScreen(12))}},
    {"thirty rows to twenty-five blank the rows below", 30, 80, {withRowsBelow(busyScreen(12)), busyScreen(0)}},
    {"a stop redraws everything", 30, 80, {busyScreen(12), busyScreen(12)},
     [](VirtualTerminal& t, Renderer& r) {
       t.feed("\x1b[2J");  // whatever the shell did while the program was stopped
       forgetTerminalContents(r);
     }},
    {"a different size redraws everything", 30, 80, {busyScreen(12), busyScreen(12)},
     [](VirtualTerminal& t, Renderer& r) {
       t.resize(35, 100);
       resizeRenderer(r, 35, 100);
     }},
};

TEST_P(RendererDepth, FramesShowTheModelCellByCell) {
  for (const FramesCase& c : kFramesCases) {
    SCOPED_TRACE(c.name);
    Rendered run(c.rows, c.columns, GetParam());
    auto& [t, r] = run;
    for (std::size_t i = 0; i < c.screens.size(); ++i) {
      if (i == 1 && c.between != nullptr) c.between(t, r);
      t.feed(frame(r, c.screens[i]));
    }
    expectShows(t, c.screens.back(), GetParam());
    EXPECT_FALSE(t.cursorVisible);
    EXPECT_FALSE(t.altScreen);
  }
}

TEST_P(RendererDepth, ASecondFrameSendsOnlyTheChangedCells) {
  Rendered run(30, 80, GetParam());
  auto& [t, r] = run;
  Screen s = busyScreen(12);
  t.feed(frame(r, s));
  // Mark every cell, keeping cursor and colours: a cell that the next frame does not
  // send keeps the mark.
  t.feed("\x1b" "7\x1b#8\x1b" "8");
  ASSERT_EQ(t.glyph(5, 5), U'E');
  put(s, 2, 10, "ab", 14);
  put(s, 29, 80, "z", 9);
  cellAt(s, 7, 3).attr = 12;  // colour only
  const std::string second = frame(r, s);
  t.feed(second);
  for (int row = 1; row <= 30; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool changed = (row == 2 && (col == 10 || col == 11)) || (row == 29 && col == 80) ||
                           (row == 7 && col == 3);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
      if (changed)
        ASSERT_EQ(t.glyph(row, col), cp437Glyph(cellAt(s, row, col).ch));
      else
        ASSERT_EQ(t.glyph(row, col), U'E');
    }
  }
  EXPECT_TRUE(colourIs(t, t.cell(7, 3).fg, 12, GetParam()));
  EXPECT_TRUE(colourIs(t, t.cell(2, 10).fg, 14, GetParam()));
  EXPECT_LT(second.size(), 80u);
  // Nothing changed: nothing is sent.
  EXPECT_EQ(frame(r, s), "");
}

INSTANTIATE_TEST_SUITE_P(, RendererDepth, ::testing::Values(ColourDepth::Standard16, ColourDepth::TrueColour),
                         [](const auto& param) {
                           return param.param == ColourDepth::TrueColour ? std::string("TrueColour")
                                                                        : std::string("Standard16");
                         });

// ---- Erasing ---------------------------------------------------------------------------

// A screen of text and blanks that lets every erase pay: rows shortened (EL), a long run
// of blanks between two texts (ECH), and everything below blank (ED).
Screen textScreen(int mode, std::uint8_t attr) {
  Screen s = modeScreen(mode);
  for (int row = 1; row <= s.rows; ++row) put(s, row, 1, std::string(70, static_cast<char>('A' + row % 26)), attr);
  return s;
}

struct EraseCase {
  const char* name;
  int rows, columns;  // the terminal
  void (*change)(Screen&);
};

const EraseCase kEraseCases[] = {
    {"rows shortened", 30, 80,
     [](Screen& s) {
       for (int row = 1; row <= s.rows; row += 2) put(s, row, 5, std::string(66, ' '), s.mode == 12 ? 0 : 7);
     }},
    {"a run of blanks inside rows", 30, 80,
     [](Screen& s) {
       for (int row = 2; row <= s.rows; row += 3) put(s, row, 10, std::string(40, ' '), s.mode == 12 ? 0 : 7);
     }},
    {"everything below a row blank", 30, 80,
     [](Screen& s) { std::fill(&cellAt(s, 3, 20), s.cells.data() + s.cells.size(), blankCell(s.mode)); }},
    {"the screen cleared, one text left", 30, 80,
     [](Screen& s) {
       s.cells.fill(blankCell(s.mode));
       put(s, 1, 1, "Answer? ", s.mode == 12 ? 7 : 0x1F);
     }},
    {"coloured blanks in mode 0", 30, 80,
     [](Screen& s) {
       if (s.mode != 0) return;
       for (int row = 1; row <= s.rows; ++row) put(s, row, 1, std::string(80, ' '), static_cast<std::uint8_t>(row << 4));
     }},
    {"a wider and taller terminal", 35, 100,
     [](Screen& s) { std::fill(&cellAt(s, 2, 1), s.cells.data() + s.cells.size(), blankCell(s.mode)); }},
};

struct EraseParam {
  ColourDepth depth;
  bool backgroundColourErase;
};

class RendererErase : public ::testing::TestWithParam<EraseParam> {};

// Every erase comes out on the terminal as the model says, on a terminal with
// background colour erase and on one without it (there only the terminal's own colours
// may be erased to), whatever colours and blink the pen had.
TEST_P(RendererErase, ErasedCellsShowTheModel) {
  for (const EraseCase& c : kEraseCases) {
    for (int mode : {0, 12}) {
      for (std::uint8_t attr : {std::uint8_t{7}, std::uint8_t{0x9E}, std::uint8_t{0x4F}}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", mode " << mode << ", attribute " << int(attr));
        VirtualTerminal t(c.rows, c.columns);
        t.backgroundColourErase = GetParam().backgroundColourErase;
        Renderer r;
        startRenderer(r, c.rows, c.columns, GetParam().depth);
        r.backgroundColourErase = GetParam().backgroundColourErase;
        Screen s = textScreen(mode, mode == 12 ? attr & 15 : attr);
        t.feed(frame(r, busyScreen(mode)));
        t.feed(frame(r, s));
        c.change(s);
        t.feed(frame(r, s));
        expectShows(t, s, GetParam().depth);
        EXPECT_EQ(frame(r, s), "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, RendererErase,
                         ::testing::Values(EraseParam{ColourDepth::Standard16, true},
                                           EraseParam{ColourDepth::Standard16, false},
                                           EraseParam{ColourDepth::TrueColour, true},
                                           EraseParam{ColourDepth::TrueColour, false}),
                         [](const auto& param) {
                           return std::string(param.param.depth == ColourDepth::TrueColour ? "TrueColour"
                                                                                           : "Standard16") +
                                  (param.param.backgroundColourErase ? "WithBce" : "WithoutBce");
                         });

// The erases are what make the frames short: clearing a picture for one line of text
// costs a few bytes, a shortened row a few more than its move.
TEST(Renderer, ClearingAndShorteningCostAFewBytesWithBackgroundColourErase) {
  Rendered run(30, 80, ColourDepth::Standard16);
  auto& [t, r] = run;
  r.backgroundColourErase = true;
  t.feed(frame(r, busyScreen(0)));
  Screen s = modeScreen(12);
  put(s, 1, 1, "Answer? ", 7);
  const std::string cleared = frame(r, s);
  t.feed(cleared);
  expectShows(t, s, ColourDepth::Standard16);
  EXPECT_LT(cleared.size(), 40u) << cleared;

  put(s, 2, 1, std::string(60, 'x'), 14);
  t.feed(frame(r, s));
  put(s, 2, 3, std::string(58, ' '), 0);
  const std::string shortened = frame(r, s);
  t.feed(shortened);
  expectShows(t, s, ColourDepth::Standard16);
  EXPECT_LT(shortened.size(), 15u) << shortened;
}

TEST(Renderer, PaletteIsTheDisplaysScaledExactly) {
  EXPECT_EQ(paletteRgb(6), (Rgb{170, 85, 0}));
  EXPECT_EQ(paletteRgb(7), (Rgb{170, 170, 170}));
  EXPECT_EQ(paletteRgb(9), (Rgb{85, 85, 255}));
  EXPECT_EQ(paletteRgb(15), (Rgb{255, 255, 255}));
  // Blue, green, cyan, red in the PC's order; terminals count red first.
  EXPECT_EQ(ansiColourIndex(1), 4);
  EXPECT_EQ(ansiColourIndex(4), 1);
  EXPECT_EQ(ansiColourIndex(14), 11);
  EXPECT_EQ(colourDepthFor("truecolor"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor("24bit"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor("256"), ColourDepth::Standard16);
  EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Standard16);
}

TEST(Renderer, TheFirstFrameMovesWhatTheTerminalShowedIntoItsScrollback) {
  VirtualTerminal t(30, 80);
  t.feed("$ ls\r\nfile-one file-two\r\n$ korvane");
  Renderer r;
  startRenderer(r, 30, 80, ColourDepth::Standard16);
  Screen s = modeScreen(0);
  put(s, 1, 1, "title", 7);
  t.feed(frame(r, s));
  EXPECT_EQ(t.linesToScrollback, 30);
  EXPECT_EQ(t.rowText(1), "title");
  EXPECT_EQ(t.rowText(3), "");
}

TEST(Renderer, ModeTwelveEntryCursorIsDrawnIntoTheCell) {
  Rendered run(30, 80, ColourDepth::TrueColour);
  auto& [t, r] = run;
  Screen s = modeScreen(12);
  put(s, 1, 1, "Answer? ", 7);
  put(s, 1, 9, "x", 14);
  s.cursorRow = 1;
  s.cursorCol = 10;
  s.entryCursor = EntryCursor::Overwrite;
  s.entryCursorColour = 7;
  t.feed(frame(r, s));
  EXPECT_EQ(t.glyph(1, 10), U'\u2588');  // full block over a blank, in the entry colour
  EXPECT_TRUE(colourIs(t, t.cell(1, 10).fg, 7, ColourDepth::TrueColour));
  EXPECT_FALSE(t.cursorVisible);

  s.entryCursor = EntryCursor::Insert;
  t.feed(frame(r, s));
  EXPECT_EQ(t.glyph(1, 10), U'\u2584');  // lower half block

  s.cursorCol = 9;  // over a character: the character in reverse video
  t.feed(frame(r, s));
  EXPECT_EQ(t.glyph(1, 10), U' ');
  EXPECT_EQ(t.glyph(1, 9), U'x');
  EXPECT_TRUE(t.cell(1, 9).attrs.reverse);
  EXPECT_TRUE(colourIs(t, t.cell(1, 9).fg, 14, ColourDepth::TrueColour));

  s.entryCursor = EntryCursor::Hidden;
  t.feed(frame(r, s));
  EXPECT_FALSE(t.cell(1, 9).attrs.reverse);
  EXPECT_FALSE(t.cursorVisible);

  // A wrap waits after a line that ends in column 80: the cursor stands on column 80.
  put(s, 2, 80, "z", 14);
  s.cursorRow = 2;
  s.cursorCol = kWaitingWrapColumn;
  s.entryCursor = EntryCursor::Overwrite;
  t.feed(frame(r, s));
  EXPECT_TRUE(t.cell(2, 80).attrs.reverse);
  EXPECT_EQ(t.glyph(3, 1), U' ');
}

TEST(Renderer, ModeZeroEntryCursorIsTheTerminalsCursorInItsShape) {
  Rendered run(30, 80, ColourDepth::Standard16);
  auto& [t, r] = run;
  Screen s = modeScreen(0);
  put(s, 3, 1, "Name? ", 7);
  s.cursorRow = 3;
  s.cursorCol = 7;
  s.entryCursor = EntryCursor::Overwrite;
  t.feed(frame(r, s));
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorCol(), 7);
  EXPECT_EQ(t.glyph(3, 7), U' ');

  s.entryCursor = EntryCursor::Insert;
  put(s, 3, 7, "a", 7);
  s.cursorCol = 8;
  t.feed(frame(r, s));
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(t.cursorCol(), 8);

  s.cursorCol = kWaitingWrapColumn;  // the terminal's cursor on column 80
  t.feed(frame(r, s));
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursorCol(), 80);

  s.entryCursor = EntryCursor::Hidden;
  t.feed(frame(r, s));
  EXPECT_FALSE(t.cursorVisible);
}

// The last frame and the restore bytes that follow every end.
TEST(Renderer, TheLastFrameLeavesTheCursorShownInItsDefaultShapeAndColoursReset) {
  Rendered run(30, 80, ColourDepth::TrueColour);
  auto& [t, r] = run;
  Screen s = modeScreen(0);
  s.entryCursor = EntryCursor::Insert;
  t.feed(frame(r, s));
  ASSERT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  t.cursorShape = -1;
  s.entryCursor = EntryCursor::Hidden;
  put(s, 1, 1, "closing", 0x4F);
  s.cursorRow = 1;
  s.cursorCol = 1;
  std::string out;
  renderLastFrame(r, s, out);
  out += restoreBytes(r, s);
  t.feed(out);
  EXPECT_EQ(t.rowText(1), "closing");
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);
  // What is written next comes in the terminal's own colours.
  t.feed("\x1b[5;1Hafter");
  const VTermScreenCell after = t.cell(5, 1);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&after.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg));
}

// The terminal shows the screen through `v`: terminal cell (row, col) holds screen cell
// (v.top + row - 1, v.left + col - 1), for the rows and columns the view shows (but for
// a mode-12 entry cursor's cell).
void expectShowsThrough(const VirtualTerminal& t, const Screen& s, const View& v) {
  for (int row = 1; row <= v.rows; ++row) {
    for (int col = 1; col <= v.columns; ++col) {
      if (s.entryCursor != EntryCursor::Hidden && v.top + row - 1 == s.cursorRow &&
          v.left + col - 1 == std::min(s.cursorCol, kColumns))
        continue;
      SCOPED_TRACE(::testing::Message() << "terminal row " << row << " column " << col);
      const Cell& c = cellAt(s, v.top + row - 1, v.left + col - 1);
      ASSERT_EQ(t.glyph(row, col), cp437Glyph(c.ch));
      ASSERT_FALSE(t.cell(row, col).attrs.reverse);
    }
  }
}

// Each row holds its number, so that which screen row a terminal row shows can be read.
Screen numberedScreen(int mode) {
  Screen s = modeScreen(mode);
  for (int row = 1; row <= s.rows; ++row) {
    put(s, row, 1, "row " + std::to_string(row), 7);
    put(s, row, 41, "col 41", 14);
    put(s, row, 75, "end", 15);
  }
  return s;
}

std::string markOf(const VirtualTerminal& t, int row) {
  for (int col = 1; col <= t.columns; ++col)
    if (!t.cell(row, col).attrs.reverse) return "not reversed at column " + std::to_string(col);
  return t.rowText(row);
}

// A terminal smaller than the mode, and the numbered screen drawn on it once: the view
// the first frame takes and the mark below it.
struct ViewCase {
  const char* name;
  int rows, columns;  // the terminal
  int mode;
  ColourDepth depth;
  int cursorRow, cursorCol;
  EntryCursor entryCursor;
  int rowInView;
  View view;
  const char* mark;  // the terminal's last row
};

const ViewCase kViewCases[] = {
    {"twenty-four rows follow the cursor", 24, 80, 12, ColourDepth::Standard16, 5, 1, EntryCursor::Hidden, 0, View{1, 1, 23, 80, true},
     " \u2193 rows 24-30 hidden: make the window 80x30 to see the whole screen"},
    {"a row kept in view stands for the cursor's", 24, 80, 0, ColourDepth::Standard16, 1, 1, EntryCursor::Hidden, 24,
     View{2, 1, 23, 80, true},
     " \u2191 row 1, \u2193 row 25 hidden: make the window 80x25 to see the whole screen"},
    {"fewer columns show the cursor column in the middle", 30, 60, 12, ColourDepth::TrueColour, 3, 81, EntryCursor::Overwrite, 0,
     View{1, 21, 29, 60, true}, " \u2193 row 30, \u2190 columns 1-20 hidden: enlarge to 80x30"},
    {"the mark's short form fits a narrow row", 12, 50, 0, ColourDepth::Standard16, 20, 70, EntryCursor::Overwrite, 0,
     View{10, 31, 11, 50, true}, " \u21911-9 \u219321-25 \u21901-30 hidden: enlarge to 80x25"},
};

// The renderer, the terminal and the screen of a case after its first frame.
struct ViewRun {
  VirtualTerminal t;
  Renderer r;
  Screen s;
  explicit ViewRun(const ViewCase& c) : t(c.rows, c.columns), s(numberedScreen(c.mode)) {
    startRenderer(r, c.rows, c.columns, c.depth);
    s.cursorRow = c.cursorRow;
    s.cursorCol = c.cursorCol;  // 81: a wrap waits, the cursor stands on column 80
    s.entryCursor = c.entryCursor;
    s.rowInView = c.rowInView;
    t.feed(frame(r, s));
  }
};

TEST(RendererView, TheFirstFrameShowsTheViewAndTheMarkOfWhatItHides) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    ViewRun run(c);
    EXPECT_EQ(run.r.view, c.view);
    expectShowsThrough(run.t, run.s, run.r.view);
    EXPECT_EQ(markOf(run.t, c.rows), c.mark);
  }
}

TEST(RendererView, TheViewFollowsTheCursorDownAndUpAndEnlargingShowsAll) {
  ViewRun run(kViewCases[0]);
  auto& [t, r, s] = run;
  // The cursor goes down past the view: its row becomes the last one shown.
  s.cursorRow = 29;
  t.feed(frame(r, s));
  EXPECT_EQ(r.view.top, 7);
  expectShowsThrough(t, s, r.view);
  EXPECT_EQ(t.rowText(23), "row 29                                  col 41                            end");
  EXPECT_EQ(markOf(t, 24), " \u2191 rows 1-6, \u2193 row 30 hidden: make the window 80x30 to see the whole screen");
  // Within the view the cursor moves it not at all.
  s.cursorRow = 10;
  EXPECT_EQ(frame(r, s), "");
  // Above it (as after a clear, which puts the cursor at the top), the rows above the
  // cursor come into view.
  s.cursorRow = 2;
  t.feed(frame(r, s));
  EXPECT_EQ(r.view.top, 1);
  // Enlarged, the whole screen and no mark.
  t.resize(30, 80);
  resizeRenderer(r, 30, 80);
  s.cursorRow = 29;
  t.feed(frame(r, s));
  expectShows(t, s, ColourDepth::Standard16);
}

// A row kept in view (the title wait's key prompt) stands for the cursor's row, which
// takes over again once it is let go.
TEST(RendererView, ARowLetGoGivesTheViewBackToTheCursorRow) {
  ViewRun run(kViewCases[1]);
  auto& [t, r, s] = run;
  s.rowInView = 0;
  t.feed(frame(r, s));
  EXPECT_EQ(r.view.top, 1);
}

TEST(RendererView, FewerColumnsShowTheEntryCursorOnTheLastColumnAndGoBackLeft) {
  ViewRun run(kViewCases[2]);
  auto& [t, r, s] = run;
  EXPECT_EQ(t.rowText(1), "                    col 41                            end");
  // The mode-12 entry cursor on the last column shown.
  EXPECT_EQ(t.glyph(3, 60), U'\u2588');
  // Back at column 1 the view goes back to the left edge.
  s.cursorCol = 1;
  t.feed(frame(r, s));
  EXPECT_EQ(r.view.left, 1);
  expectShowsThrough(t, s, r.view);
  EXPECT_EQ(markOf(t, 30), " \u2193 row 30, \u2192 columns 61-80 hidden: enlarge to 80x30");
}

TEST(RendererView, ModeZeroEntryCursorIsPlacedThroughTheView) {
  ViewRun run(kViewCases[3]);
  const VirtualTerminal& t = run.t;
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursorRow(), 11);
  EXPECT_EQ(t.cursorCol(), 40);
}

TEST(RendererView, ATerminalTooSmallForAViewGetsANoticeThatFitsItsRows) {
  for (const auto& [rows, columns] : {std::pair{9, 80}, std::pair{24, 39}, std::pair{5, 20}, std::pair{2, 8}}) {
    SCOPED_TRACE(::testing::Message() << columns << "x" << rows);
    Rendered run(rows, columns, ColourDepth::Standard16);
    auto& [t, r] = run;
    Screen s = busyScreen(12);
    t.feed(frame(r, s));
    EXPECT_TRUE(r.noticeShown);
    const std::vector<std::string> lines = smallTerminalNotice(30, columns, rows);
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(static_cast<int>(lines.size()), rows);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(static_cast<int>(lines[i].size()), columns);
      EXPECT_EQ(t.rowText(static_cast<int>(i) + 1), lines[i]);
    }
    EXPECT_EQ(t.linesToScrollback, rows) << "the notice scrolled the terminal";
    EXPECT_FALSE(t.cursorVisible);
    // The notice is shown once, not again on every frame.
    EXPECT_EQ(frame(r, s), "");
    t.resize(30, 80);
    resizeRenderer(r, 30, 80);
    t.feed(frame(r, s));
    expectShows(t, s, ColourDepth::Standard16);
  }
  EXPECT_EQ(smallTerminalNotice(30, 39, 24),
            (std::vector<std::string>{"Korvane needs a terminal of at least", "40x10 (80x30 shows the whole screen);",
                                      "this one is 39x24. Enlarge it to go on:", "keys wait until then."}));
  EXPECT_EQ(smallTerminalNotice(25, 20, 5), (std::vector<std::string>{"Enlarge the terminal", "to at least 40x10 to",
                                                                      "go on (now 20x5)."}));
}

TEST(RendererView, RestoreBytesGoBelowTheCursorRowAsTheViewShowsIt) {
  Rendered run(24, 80, ColourDepth::Standard16);
  auto& [t, r] = run;
  Screen s = numberedScreen(12);
  s.cursorRow = 20;
  t.feed(frame(r, s));
  ASSERT_EQ(r.view.top, 1);
  s.cursorRow = 25;  // screen row 25 on terminal row 23 now
  t.feed(frame(r, s));
  t.feed(restoreBytes(r, s));
  t.feed("ok");
  EXPECT_EQ(t.rowText(24).substr(0, 2), "ok");
}

TEST(RendererView, TheLastFrameUsesTheMarksRowForTheScreen) {
  Rendered run(24, 80, ColourDepth::Standard16);
  auto& [t, r] = run;
  Screen s = numberedScreen(0);
  t.feed(frame(r, s));
  std::string out;
  renderLastFrame(r, s, out);
  t.feed(out);
  EXPECT_EQ(t.rowText(24).substr(0, 6), "row 24");
  EXPECT_FALSE(t.cell(24, 1).attrs.reverse);
  // The screen's rows go on below the terminal: the hand-back scrolls one row up and
  // leaves the cursor at column 1 of the bottom row.
  t.feed(restoreBytes(r, s));
  EXPECT_EQ(t.rowText(23).substr(0, 6), "row 24");
  EXPECT_EQ(t.cursorRow(), 24);
  EXPECT_EQ(t.cursorCol(), 1);
}

// ---- Without colours, and in other character sets --------------------------------------

TEST(RendererMonochrome, NoColoursButBoldForColouredTextAndReverseForBackgrounds) {
  Rendered run(30, 80, ColourDepth::Monochrome);
  auto& [t, r] = run;
  Screen s = modeScreen(12);
  put(s, 1, 1, "Wing Area,S=", 7);
  put(s, 1, 14, "122.188", 14);
  put(s, 2, 1, "INPUT PARAMETERS", 15);
  s.cursorRow = 3;
  s.entryCursor = EntryCursor::Overwrite;
  const std::string twelve = frame(r, s);
  t.feed(twelve);
  for (int p : sgrParameters(twelve)) EXPECT_FALSE(isColourParameter(p)) << p;
  EXPECT_FALSE(t.cell(1, 1).attrs.bold);
  EXPECT_TRUE(t.cell(1, 14).attrs.bold);
  EXPECT_TRUE(t.cell(2, 1).attrs.bold);
  EXPECT_EQ(t.glyph(3, 1), U'\u2588');  // the entry cursor keeps its glyph

  Screen text = modeScreen(0);
  put(text, 1, 1, "on blue", 0x17);
  put(text, 2, 1, "hidden", 0x44);  // red on red
  put(text, 3, 1, "blinks", 0x8E);
  const std::string zero = frame(r, text);
  t.feed(zero);
  for (int p : sgrParameters(zero)) EXPECT_FALSE(isColourParameter(p)) << p;
  EXPECT_TRUE(t.cell(1, 1).attrs.reverse);
  EXPECT_FALSE(t.cell(1, 1).attrs.bold);
  EXPECT_EQ(t.rowText(2), "");
  EXPECT_TRUE(t.cell(2, 1).attrs.reverse);
  EXPECT_TRUE(t.cell(3, 1).attrs.blink);
  EXPECT_TRUE(t.cell(3, 1).attrs.bold);
  EXPECT_FALSE(t.cell(4, 1).attrs.reverse);
  EXPECT_EQ(colourDepthFor("truecolor", "1"), ColourDepth::Monochrome);
  EXPECT_EQ(colourDepthFor("truecolor", ""), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor(nullptr, nullptr), ColourDepth::Standard16);
}

TEST(RendererCharset, AsciiAndLatinOneSendOnlyTheirOwnBytes) {
  for (const Charset charset : {Charset::Ascii, Charset::Latin1}) {
    Renderer r;
    startRenderer(r, 24, 80, ColourDepth::Standard16, charset);
    const Screen s = busyScreen(12);
    const std::string out = frame(r, s);
    for (char c : out) {
      const auto b = static_cast<std::uint8_t>(c);
      ASSERT_TRUE(b < 0x80 || (charset == Charset::Latin1 && b >= 0xA0)) << int(b);
    }
    // The text of a frame in ASCII reads in a terminal as the stand-ins; the mark's
    // arrows too.
    if (charset != Charset::Ascii) continue;
    VirtualTerminal t(24, 80);
    t.feed(out);
    EXPECT_EQ(t.glyph(3, 37), U'-');   // 196, box line: code 196 is cell 197 of the screen
    EXPECT_EQ(t.glyph(3, 60), U'#');   // 219, full block
    EXPECT_EQ(t.glyph(2, 51), U'e');   // 130, e acute
    EXPECT_EQ(t.rowText(24).substr(0, 3), " v ");
  }
  EXPECT_EQ(cp437Encoded(130, Charset::Latin1), "\xE9");
  EXPECT_EQ(cp437Encoded(196, Charset::Latin1), "-");
}

TEST(Renderer, BellsAreSentAsBel) {
  Rendered run(30, 80, ColourDepth::Standard16);
  auto& [t, r] = run;
  Screen s = modeScreen(12);
  s.bellsPending = 2;
  t.feed(frame(r, s));
  EXPECT_EQ(t.bells, 2);
}

TEST(Renderer, RestoreBytesCancelAnUnfinishedSequenceAndShowTheCursor) {
  Rendered run(30, 80, ColourDepth::TrueColour);
  auto& [t, r] = run;
  Screen s = modeScreen(12);
  put(s, 4, 1, "Wing Span? 4", 7);
  s.cursorRow = 4;
  s.cursorCol = 13;
  t.feed(frame(r, s));
  t.feed("\x1b[38;2;1");  // a frame cut short by the signal
  t.feed(restoreBytes(r, s));
  t.feed("ok");
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.rowText(5), "ok");
  const VTermScreenCell after = t.cell(5, 1);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg));
}

// The terminal's cursor is handed back at column 1 below what the screen shows, so
// that the shell goes on under it; the screen model's cursor stays where it is.
TEST(Renderer, TheCursorIsHandedBackBelowWhatTheScreenShows) {
  struct Case {
    const char* what;
    int terminalRows;
    int lastTextRow;         // 0: none
    int colouredBlankRow;    // 0: none; a mode-0 blank on a coloured background
    int cursorRow;
    int handBack;            // the screen's row
    int terminalCursorRow;   // where the terminal's cursor ends
  };
  const Case cases[] = {
      {"the closing picture, cursor at 1,1", 30, 22, 0, 1, 23, 23},
      {"a coloured blank row counts as shown", 30, 22, 24, 1, 25, 25},
      {"the cursor below the text", 30, 3, 0, 6, 6, 6},
      {"an empty screen", 30, 0, 0, 1, 1, 1},
      {"the row below is past a 24-row terminal: it scrolls", 24, 24, 0, 1, 25, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rendered run(c.terminalRows, 80, ColourDepth::Standard16);
    auto& [t, r] = run;
    Screen s = modeScreen(0);
    if (c.lastTextRow > 0) put(s, c.lastTextRow, 10, "text", 7);
    if (c.colouredBlankRow > 0) put(s, c.colouredBlankRow, 1, " ", 0x17);
    s.cursorRow = c.cursorRow;
    s.cursorCol = 1;
    EXPECT_EQ(handBackRow(s), c.handBack);
    std::string out;
    renderLastFrame(r, s, out);
    out += restoreBytes(r, s);
    t.feed(out);
    EXPECT_EQ(t.cursorRow(), c.terminalCursorRow);
    EXPECT_EQ(t.cursorCol(), 1);
    EXPECT_EQ(s.cursorRow, c.cursorRow);
    if (c.lastTextRow == c.terminalRows && c.handBack > c.terminalRows) {
      EXPECT_EQ(t.rowText(c.terminalRows - 1), "         text");  // scrolled up, not overwritten
    }
  }
}

}  // namespace
}  // namespace korvane
