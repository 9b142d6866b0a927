#include "platform/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace korvane {

namespace {

// The 16 colours on the display's scale of 0 to 63.
constexpr std::uint8_t kPalette63[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
// The PC numbers its colours blue-green-red, terminals red-green-blue.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalfBlock = 220;
// DECSCUSR shapes: blinking underline and blinking block, as a PC text cursor blinks.
constexpr int kShapeUnderline = 3;
constexpr int kShapeBlock = 1;

constexpr TerminalCell kOutsideBlank{' ', 0, 0, TerminalCell::plain};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

// ---- What the terminal should show -------------------------------------------------

// Without colours, colours become emphasis (the rule of ColourDepth::Monochrome).
TerminalCell withoutColours(TerminalCell c) {
  std::uint8_t style = c.style & (TerminalCell::blink | TerminalCell::reverse);
  if (c.fg == c.bg) c.glyph = ' ';
  if (c.bg != 0) style ^= TerminalCell::reverse;
  if (c.fg != 7 && c.fg != 0 && c.fg != c.bg) style |= TerminalCell::bold;
  return TerminalCell{c.glyph, 0, 0, style};
}

TerminalCell shownAs(const Renderer& r, TerminalCell c) {
  return r.depth == ColourDepth::Monochrome ? withoutColours(c) : c;
}

TerminalCell modelCell(const Renderer& r, const Screen& s, const Cell& c) {
  if (s.mode == 12) return shownAs(r, TerminalCell{c.ch, static_cast<std::uint8_t>(c.attr & 15), 0, 0});
  return shownAs(r, TerminalCell{c.ch, static_cast<std::uint8_t>(c.attr & 15),
                                 static_cast<std::uint8_t>((c.attr >> 4) & 7),
                                 (c.attr & 0x80) ? TerminalCell::blink : std::uint8_t{0}});
}

// Mode 12's line-entry cursor is drawn into the cells by exclusive-or: over a blank it
// shows as the block glyph, over a character as that character in reverse video.
void drawEntryCursor(const Renderer& r, const Screen& s, TerminalCell& cell) {
  if (cp437IsBlank(cell.glyph)) {
    const std::uint8_t glyph = s.entryCursor == EntryCursor::Insert ? kLowerHalfBlock : kFullBlock;
    cell = shownAs(r, TerminalCell{glyph, static_cast<std::uint8_t>(s.entryCursorColour & 15), 0, 0});
  } else {
    cell.style ^= TerminalCell::reverse;
  }
}

// While a wrap waits (the line being edited ends in column 80) the line-entry cursor
// stands on column 80, where a terminal keeps its own cursor in that state.
int entryCursorColumn(const Screen& s) { return wrapIsWaiting(s) ? kColumns : s.cursorCol; }

bool entryCursorInCells(const Screen& s) {
  return s.mode == 12 && s.entryCursor != EntryCursor::Hidden && s.cursorCol >= 1 && s.cursorRow >= 1 &&
         s.cursorRow <= s.rows;
}

// A blank shows only its background: its foreground and blink are set to one value, so
// that blanks differing only in them (mode 0's grey on black and mode 12's black on
// black) are the same cell and are not sent again.
TerminalCell normalBlank(TerminalCell c) {
  if (!cp437IsBlank(c.glyph) || (c.style & (TerminalCell::reverse | TerminalCell::plain))) return c;
  if (c.glyph == 0) c.glyph = ' ';
  c.fg = 0;
  c.style = 0;
  return c;
}

// The terminal row and column (0-based) of a screen cell, when the view shows it.
bool viewPlace(const View& v, int row, int col, int& termRow, int& termCol) {
  termRow = row - v.top;
  termCol = col - v.left;
  return termRow >= 0 && termRow < v.rows && termCol >= 0 && termCol < v.columns;
}

// The mark is in the terminal's own colours, reversed, so that it is never taken for
// a row of the screen.
void drawMark(Renderer& r, const Screen& s) {
  const View& v = r.view;
  const std::string text = viewMark(v, s.rows, v.columns);
  for (int col = 0; col < v.columns; ++col) {
    const auto glyph = static_cast<std::uint8_t>(col < static_cast<int>(text.size()) ? text[col] : ' ');
    r.wanted[v.rows * r.columns + col] = TerminalCell{glyph, 0, 0, TerminalCell::plain | TerminalCell::reverse};
  }
  r.rowChanged[v.rows] = 1;
}

// Composes terminal row `row` from the screen rows and columns the view shows.
void composeRow(Renderer& r, const Screen& s, int row) {
  const View& v = r.view;
  TerminalCell* out = &r.wanted[static_cast<std::size_t>(row) * r.columns];
  const int cols = row < v.rows ? v.columns : 0;
  for (int col = 0; col < cols; ++col) out[col] = normalBlank(modelCell(r, s, cellAt(s, v.top + row, v.left + col)));
  std::fill(out + cols, out + r.columns, kOutsideBlank);
  r.rowChanged[row] = 1;
}

bool sameModelRow(const ComposedModel& m, const Screen& s, int row) {
  const std::size_t at = static_cast<std::size_t>(row - 1) * kColumns;
  return std::memcmp(&m.cells[at], &s.cells[at], sizeof(Cell) * kColumns) == 0;
}

// Composes the terminal rows whose screen row changed since the last frame, and the rows
// the entry cursor leaves and enters; every row after a change of mode, size or view.
void composeWanted(Renderer& r, const Screen& s) {
  ComposedModel& m = r.composed;
  const View& v = r.view;
  const bool all = !m.valid || m.mode != s.mode || m.rows != s.rows || !(m.view == v);
  std::fill(r.rowChanged.begin(), r.rowChanged.end(), std::uint8_t{0});
  int entryRow = -1, entryCol = -1;
  if (!(entryCursorInCells(s) && viewPlace(v, s.cursorRow, entryCursorColumn(s), entryRow, entryCol)))
    entryRow = entryCol = -1;
  const bool entryMoved = entryRow != m.entryRow || entryCol != m.entryCol || s.entryCursor != m.entryLook ||
                          s.entryCursorColour != m.entryColour;
  for (int row = 0; row < r.rows; ++row) {
    const bool screenRow = row < v.rows;
    if (!all && (!screenRow || sameModelRow(m, s, v.top + row)) &&
        !(entryMoved && (row == m.entryRow || row == entryRow)))
      continue;
    composeRow(r, s, row);
  }
  if (entryRow >= 0 && r.rowChanged[entryRow]) {
    TerminalCell& c = r.wanted[static_cast<std::size_t>(entryRow) * r.columns + entryCol];
    c = modelCell(r, s, cellAt(s, s.cursorRow, entryCursorColumn(s)));
    drawEntryCursor(r, s, c);
    c = normalBlank(c);
  }
  if (all && v.marked) drawMark(r, s);
  std::copy_n(s.cells.begin(), static_cast<std::size_t>(s.rows) * kColumns, m.cells.begin());
  m.valid = true;
  m.mode = s.mode;
  m.rows = s.rows;
  m.view = v;
  m.entryRow = entryRow;
  m.entryCol = entryCol;
  m.entryLook = s.entryCursor;
  m.entryColour = s.entryCursorColour;
}

// ---- Colours ------------------------------------------------------------------------

void appendColour(std::string& out, ColourDepth depth, int n, bool background) {
  if (depth == ColourDepth::TrueColour) {
    const Rgb c = paletteRgb(n);
    out += background ? "48;2;" : "38;2;";
    appendNumber(out, c.r);
    out += ';';
    appendNumber(out, c.g);
    out += ';';
    appendNumber(out, c.b);
    return;
  }
  const int ansi = ansiColourIndex(n);
  const int base = background ? (ansi < 8 ? 40 : 100 - 8) : (ansi < 8 ? 30 : 90 - 8);
  appendNumber(out, base + ansi);
}

bool sameColours(const TerminalCell& a, const TerminalCell& b) {
  return a.style == b.style && (a.style & TerminalCell::plain || (a.fg == b.fg && a.bg == b.bg));
}

// The pen draws `cell` as it should look: the same colours, or for a blank the same
// background (its foreground and blink do not show).
bool penDraws(const TerminalCell& pen, const TerminalCell& cell) {
  if (sameColours(pen, cell)) return true;
  constexpr std::uint8_t kShows = TerminalCell::reverse | TerminalCell::plain;
  return cp437IsBlank(cell.glyph) && !(cell.style & kShows) && !(pen.style & kShows) && pen.bg == cell.bg;
}

// One SGR sequence from the pen in force to the colours of `cell`: all of them after a
// reset, otherwise only the parts that change.
void setPen(Renderer& r, const TerminalCell& cell, std::string& out) {
  if (r.penKnown && penDraws(r.pen, cell)) return;
  if (cell.style & TerminalCell::plain) {
    out += (cell.style & TerminalCell::reverse) ? "\x1b[0;7m" : "\x1b[m";
  } else {
    const bool fromScratch = !r.penKnown || (r.pen.style & TerminalCell::plain);
    const bool plainBefore = r.penKnown && (r.pen.style & TerminalCell::plain);
    const TerminalCell was = fromScratch ? TerminalCell{} : r.pen;
    const bool colours = r.depth != ColourDepth::Monochrome;
    bool first = true;
    auto part = [&](auto append) {
      out += first ? "\x1b[" : ";";
      first = false;
      append();
    };
    // The mark's reverse video is undone by starting afresh.
    if (!r.penKnown || (plainBefore && (r.pen.style & TerminalCell::reverse))) part([&] { out += '0'; });
    if (colours && (fromScratch || was.fg != cell.fg)) part([&] { appendColour(out, r.depth, cell.fg, false); });
    if (colours && (fromScratch || was.bg != cell.bg)) part([&] { appendColour(out, r.depth, cell.bg, true); });
    auto flag = [&](std::uint8_t bit, const char* on, const char* off) {
      const bool want = cell.style & bit;
      if (want != bool(was.style & bit)) part([&] { out += want ? on : off; });
    };
    flag(TerminalCell::bold, "1", "22");
    flag(TerminalCell::blink, "5", "25");
    flag(TerminalCell::reverse, "7", "27");
    // Without colours a plain cell needs no sequence after the terminal's own pen.
    if (!first) out += 'm';
  }
  r.pen = cell;
  r.penKnown = true;
}

// ---- Cursor movement ----------------------------------------------------------------

void appendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 0 || col != 0) appendNumber(out, row + 1);
  if (col != 0) {
    out += ';';
    appendNumber(out, col + 1);
  }
  out += 'H';
}

// Moving right on the same row: rewriting the cells in between costs less than a
// cursor move when they are few and need no colour change.
bool rewriteGap(Renderer& r, int row, int to, std::string& out) {
  std::string gap;
  for (int col = r.cursorCol; col < to; ++col) {
    const TerminalCell& c = r.shown[row * r.columns + col];
    if (!penDraws(r.pen, c)) return false;
    gap += cp437Encoded(c.glyph, r.charset);
    if (gap.size() > 3) return false;
  }
  out += gap;
  return true;
}

void moveTo(Renderer& r, int row, int col, std::string& out) {
  if (r.cursorRow == row && r.cursorCol == col) return;
  if (r.cursorRow == row && r.cursorCol >= 0) {
    if (col > r.cursorCol) {
      if (!r.penKnown || !rewriteGap(r, row, col, out)) appendCsi(out, col - r.cursorCol, 'C');
    } else if (col == 0) {
      out += '\r';
    } else if (r.cursorCol - col < 10) {
      appendCsi(out, r.cursorCol - col, 'D');
    } else {
      appendCsi(out, col + 1, 'G');
    }
  } else if (r.cursorRow >= 0 && row == r.cursorRow + 1 && col == 0) {
    out += "\r\n";
  } else {
    appendCup(out, row, col);
  }
  r.cursorRow = row;
  r.cursorCol = col;
}

void writeCell(Renderer& r, int index, std::string& out) {
  const int row = index / r.columns, col = index % r.columns;
  const TerminalCell& cell = r.wanted[index];
  moveTo(r, row, col, out);
  setPen(r, cell, out);
  out += cp437Encoded(cell.glyph, r.charset);
  r.shown[index] = cell;
  // After the last column the terminal waits to wrap; where the next character would
  // go then differs between terminals, so the position counts as unknown.
  r.cursorCol = col + 1 < r.columns ? col + 1 : -1;
  if (r.cursorCol < 0) r.cursorRow = -1;
}

void setCursorShown(Renderer& r, bool shown, std::string& out) {
  if (r.cursorShown == shown) return;
  out += shown ? "\x1b[?25h" : "\x1b[?25l";
  r.cursorShown = shown;
}

void setCursorShape(Renderer& r, int shape, std::string& out) {
  if (r.cursorShape == shape) return;
  out += "\x1b[";
  appendNumber(out, shape);
  out += " q";
  r.cursorShape = shape;
}

// ---- Erasing ---------------------------------------------------------------------------

// A blank that an erase gives: a space with no reverse video. (The non-breaking space
// reads back as itself, not as an erased cell.)
bool erasable(const TerminalCell& c) { return c.glyph == ' ' && !(c.style & TerminalCell::reverse); }

// The pen in force erases cells to `blank`: the terminal's own colours always; a
// background colour only on a terminal with background colour erase, and never in
// reverse video (where terminals differ).
bool penErases(const Renderer& r, const TerminalCell& blank) {
  if (!r.penKnown || (r.pen.style & TerminalCell::reverse)) return false;
  if (blank.style & TerminalCell::plain) return (r.pen.style & TerminalCell::plain) != 0;
  return r.backgroundColourErase && !(r.pen.style & TerminalCell::plain) && r.pen.bg == blank.bg;
}

bool canErase(const Renderer& r, const TerminalCell& blank) {
  return erasable(blank) && (r.backgroundColourErase || (blank.style & TerminalCell::plain));
}

void setErasePen(Renderer& r, const TerminalCell& blank, std::string& out) {
  if (!penErases(r, blank)) setPen(r, blank, out);
}

int digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

// About what writing the changed cells of [from, to) on one row costs: a byte a cell,
// and a short move over each gap.
int writeCost(const Renderer& r, int from, int to) {
  int cost = 0, gap = 0;
  for (int i = from; i < to; ++i) {
    if (r.wanted[i] == r.shown[i]) {
      ++gap;
      continue;
    }
    cost += 1 + (cost > 0 ? std::min(gap, 4) : 0);
    gap = 0;
  }
  return cost;
}

bool sameRow(const Renderer& r, int row) {
  const std::size_t at = static_cast<std::size_t>(row) * r.columns;
  return std::memcmp(&r.wanted[at], &r.shown[at], sizeof(TerminalCell) * r.columns) == 0;
}

// From the first column from which the row's wanted cells are one erasable blank to the
// row's end; the row's width when there is none.
int blankTail(const Renderer& r, int row) {
  const int base = row * r.columns;
  const TerminalCell& last = r.wanted[base + r.columns - 1];
  if (!canErase(r, last)) return r.columns;
  int col = r.columns - 1;
  while (col > 0 && r.wanted[base + col - 1] == last) --col;
  return col;
}

void markErased(Renderer& r, int from, int to, const TerminalCell& blank) {
  std::fill(r.shown.begin() + from, r.shown.begin() + to, blank);
}

// EL: the rest of the row.
void eraseLine(Renderer& r, int row, int col, std::string& out) {
  const TerminalCell blank = r.wanted[row * r.columns + r.columns - 1];
  moveTo(r, row, col, out);
  setErasePen(r, blank, out);
  out += "\x1b[K";
  markErased(r, row * r.columns + col, (row + 1) * r.columns, blank);
}

// ECH: `count` cells from the cursor on; the cursor stays.
void eraseChars(Renderer& r, int row, int col, int count, std::string& out) {
  const TerminalCell blank = r.wanted[row * r.columns + col];
  moveTo(r, row, col, out);
  setErasePen(r, blank, out);
  appendCsi(out, count, 'X');
  markErased(r, row * r.columns + col, row * r.columns + col + count, blank);
}

// The length of the run of one erasable blank from `col`, when erasing it is shorter
// than writing its changed cells; 0 otherwise.
int blankRunWorthErasing(const Renderer& r, int row, int col, int end) {
  const int base = row * r.columns;
  const TerminalCell& blank = r.wanted[base + col];
  if (!canErase(r, blank)) return 0;
  int to = col;
  while (to < end && r.wanted[base + to] == blank) ++to;
  const int count = to - col;
  // The erase and the move past the run that follows it.
  const int eraseCost = 2 * (3 + digits(count));
  return writeCost(r, base + col, base + to) > eraseCost ? count : 0;
}

void drawRow(Renderer& r, int row, std::string& out) {
  const int base = row * r.columns;
  const int tail = blankTail(r, row);
  for (int col = 0; col < r.columns; ++col) {
    const int i = base + col;
    if (r.wanted[i] == r.shown[i]) continue;
    if (col >= tail && writeCost(r, i, base + r.columns) > 3) {
      eraseLine(r, row, col, out);
      return;
    }
    if (const int run = blankRunWorthErasing(r, row, col, tail)) {
      eraseChars(r, row, col, run, out);
      col += run - 1;
      continue;
    }
    writeCell(r, i, out);
  }
}

// ED from the first changed cell: everything below becomes the blank that ends the
// screen, and only what is not that blank is drawn again. Tried on a copy of the
// renderer; taken when it is shorter than drawing the changed rows.
bool drawErasingBelow(Renderer& r, const std::vector<int>& rows, std::string& out) {
  const TerminalCell blank = r.wanted.back();
  if (!canErase(r, blank)) return false;
  const int first = rows.front();
  int col = 0;
  while (r.wanted[first * r.columns + col] == r.shown[first * r.columns + col]) ++col;

  Renderer plain = r;
  std::string plainOut;
  for (int row : rows) drawRow(plain, row, plainOut);

  Renderer erased = r;
  std::string erasedOut;
  moveTo(erased, first, col, erasedOut);
  setErasePen(erased, blank, erasedOut);
  erasedOut += "\x1b[J";
  markErased(erased, first * r.columns + col, static_cast<int>(r.shown.size()), blank);
  for (int row = first; row < r.rows; ++row)
    if (!sameRow(erased, row)) drawRow(erased, row, erasedOut);

  const bool erase = erasedOut.size() < plainOut.size();
  r = std::move(erase ? erased : plain);
  out += erase ? erasedOut : plainOut;
  return true;
}

// ---- Frames ---------------------------------------------------------------------------

// The first frame pushes what the terminal showed into its scrollback instead of
// overwriting it: as many line feeds on the bottom row as the terminal has rows.
// Returns true when the terminal's cells have all been set to the outside blank.
bool prepareTerminal(Renderer& r, std::string& out) {
  if (!r.started) {
    out += "\x1b[m";
    appendCup(out, r.rows - 1, 0);
    out.append(static_cast<std::size_t>(r.rows), '\n');
    out += "\x1b[H";
  } else if (r.redrawAll) {
    out += "\x1b[m\x1b[2J\x1b[H";
  } else {
    return false;
  }
  r.started = true;
  r.redrawAll = false;
  std::fill(r.shown.begin(), r.shown.end(), kOutsideBlank);
  r.pen = kOutsideBlank;
  r.penKnown = true;
  r.cursorRow = 0;
  r.cursorCol = 0;
  return true;
}

void appendBells(const Screen& s, std::string& out) { out.append(static_cast<std::size_t>(std::max(0, s.bellsPending)), '\a'); }

// The notice's lines are placed one by one, so that none wraps.
void showNotice(Renderer& r, const Screen& s, std::string& out) {
  if (r.noticeShown && r.noticeRows == s.rows) return;
  if (!r.started) prepareTerminal(r, out);
  setCursorShown(r, false, out);
  out += "\x1b[m\x1b[2J";
  const std::vector<std::string> lines = smallTerminalNotice(s.rows, r.columns, r.rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    appendCup(out, static_cast<int>(i), 0);
    out += lines[i];
  }
  r.noticeShown = true;
  r.noticeRows = s.rows;
  r.redrawAll = true;
  r.penKnown = false;
  r.cursorRow = r.cursorCol = -1;
}

void drawCells(Renderer& r, const Screen& s, std::string& out) {
  r.noticeShown = false;
  const bool cleared = prepareTerminal(r, out);
  composeWanted(r, s);
  std::vector<int> rows;
  for (int row = 0; row < r.rows; ++row)
    if ((cleared || r.rowChanged[row]) && !sameRow(r, row)) rows.push_back(row);
  if (rows.empty()) return;
  setCursorShown(r, false, out);
  if (rows.size() > 1 && drawErasingBelow(r, rows, out)) return;
  for (int row : rows) drawRow(r, row, out);
}

// In mode 0 the line-entry cursor is the terminal's own: underline in overwrite mode,
// block in insert mode. Otherwise the terminal's cursor stays hidden.
void placeEntryCursor(Renderer& r, const Screen& s, std::string& out) {
  int row = 0, col = 0;
  const bool wanted = s.mode == 0 && s.entryCursor != EntryCursor::Hidden &&
                      viewPlace(r.view, s.cursorRow, entryCursorColumn(s), row, col);
  if (!wanted) {
    setCursorShown(r, false, out);
    return;
  }
  moveTo(r, row, col, out);
  setCursorShape(r, s.entryCursor == EntryCursor::Insert ? kShapeBlock : kShapeUnderline, out);
  setCursorShown(r, true, out);
}

}  // namespace

ColourDepth colourDepthFor(const char* colorterm, const char* noColor) {
  if (noColor != nullptr && noColor[0] != '\0') return ColourDepth::Monochrome;
  return colourDepthFor(colorterm);
}

ColourDepth colourDepthFor(const char* colorterm) {
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Standard16;
}

Rgb paletteRgb(int n) {
  // 0-63 to 0-255, rounded: 21 -> 85, 42 -> 170, 63 -> 255.
  auto scale = [](int v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
  const std::uint8_t* c = kPalette63[n & 15];
  return Rgb{scale(c[0]), scale(c[1]), scale(c[2])};
}

int ansiColourIndex(int n) { return (n & 8) + kAnsiOrder[n & 7]; }

void startRenderer(Renderer& r, int rows, int columns, ColourDepth depth, Charset charset) {
  r = Renderer{};
  r.depth = depth;
  r.charset = charset;
  resizeRenderer(r, rows, columns);
  r.redrawAll = false;
}

void resizeRenderer(Renderer& r, int rows, int columns) {
  r.rows = std::max(rows, 1);
  r.columns = std::max(columns, 1);
  r.shown.assign(static_cast<std::size_t>(r.rows) * r.columns, kOutsideBlank);
  r.wanted.assign(r.shown.size(), kOutsideBlank);
  r.rowChanged.assign(static_cast<std::size_t>(r.rows), 0);
  r.composed.valid = false;
  r.redrawAll = true;
  r.noticeShown = false;
  r.cursorRow = r.cursorCol = -1;
}

void forgetTerminalContents(Renderer& r) {
  r.redrawAll = true;
  r.noticeShown = false;
  r.penKnown = false;
  r.cursorRow = r.cursorCol = -1;
  // After a stop the terminal's cursor was shown in its default shape.
  r.cursorShown = true;
  r.cursorShape = 0;
}

void renderFrame(Renderer& r, const Screen& s, std::string& out) {
  appendBells(s, out);
  if (terminalFit(r.rows, r.columns, s.rows) == Fit::TooSmall) {
    showNotice(r, s, out);
    return;
  }
  r.view = followCursor(r.view, s, r.rows, r.columns, true);
  drawCells(r, s, out);
  placeEntryCursor(r, s, out);
}

void renderLastFrame(Renderer& r, const Screen& s, std::string& out) {
  appendBells(s, out);
  // After the end a larger window no longer shows more, so the mark's row shows the
  // screen too.
  r.view = followCursor(r.view, s, r.rows, r.columns, false);
  drawCells(r, s, out);
}

int handBackRow(const Screen& s) {
  int lastShown = 0;
  for (int row = 1; row <= s.rows; ++row)
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& c = cellAt(s, row, col);
      const bool colouredBackground = s.mode == 0 && (c.attr & 0x70) != 0;
      if (!cp437IsBlank(c.ch) || colouredBackground) lastShown = row;
    }
  return std::max(lastShown + 1, std::min(s.cursorRow, s.rows));
}

std::string restoreBytes(const Renderer& r, const Screen& s) {
  // CAN ends any escape sequence a frame was interrupted in.
  std::string out = "\x18\x1b[m";
  if (r.cursorShape != 0) out += "\x1b[0 q";
  if (r.started) {
    // The hand-back row as a terminal row (0-based), through the view on a small terminal.
    const int row = std::max(handBackRow(s) - r.view.top, 0);
    // Below the terminal's last row: a line feed there scrolls the screen up one row.
    appendCup(out, std::min(row, std::max(r.rows, 1) - 1), 0);
    if (row > r.rows - 1) out += "\r\n";
  }
  out += "\x1b[?25h";
  return out;
}

}  // namespace korvane
