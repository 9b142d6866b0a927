// The renderer's second stage: the bytes that bring the terminal's cells to the wanted
// grid: the pen (colours), cursor movement and erases.
#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/renderer_internal.h"

namespace korvane::detail {

namespace {

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// ---- The pen: colours -------------------------------------------------------------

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
    if (colours && (fromScratch || was.fg != cell.fg))
      part([&] { appendColour(out, r.depth, cell.fg, false); });
    if (colours && (fromScratch || was.bg != cell.bg))
      part([&] { appendColour(out, r.depth, cell.bg, true); });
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

// ---- Cursor movement and cells ----------------------------------------------------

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

}  // namespace

// ---- Cursor movement, the cursor's look and rows, as the other stages use them ------

void appendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

void appendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 0 || col != 0) appendNumber(out, row + 1);
  if (col != 0) {
    out += ';';
    appendNumber(out, col + 1);
  }
  out += 'H';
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

bool sameRow(const Renderer& r, int row) {
  const std::size_t at = static_cast<std::size_t>(row) * r.columns;
  return std::memcmp(&r.wanted[at], &r.shown[at], sizeof(TerminalCell) * r.columns) == 0;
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

}  // namespace korvane::detail
