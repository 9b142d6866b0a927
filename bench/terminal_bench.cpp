// Runs the program in a pseudo-terminal, one key at a time, through a powered design
// pass with the sink and climb table, and reports for each kind of frame the bytes it
// cost, the cells it changed and the time to its first byte. With 16 colours the same
// screens are then replayed through ncurses in a second pseudo-terminal (each frame
// checked cell for cell against the program's), and the table shows both byte counts
// and their ratio. Run it from anywhere:
//   build-bench/bench/terminal_bench
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pty_support.h"

namespace {

using namespace std::chrono_literals;
using korvane::test::PtySession;
using korvane::test::VirtualTerminal;
using Clock = std::chrono::steady_clock;

struct CellImage {
  char32_t glyph;
  VTermColor fg, bg;
  bool reverse;
  bool blink;
};

std::vector<CellImage> snapshot(const VirtualTerminal& t) {
  std::vector<CellImage> cells;
  for (int row = 1; row <= t.rows; ++row)
    for (int col = 1; col <= t.columns; ++col) {
      const VTermScreenCell c = t.cell(row, col);
      cells.push_back({t.glyph(row, col), c.fg, c.bg, c.attrs.reverse != 0, c.attrs.blink != 0});
    }
  return cells;
}

// A blank shows only its background.
bool isBlank(const CellImage& c) { return !c.reverse && (c.glyph == U' ' || c.glyph == U'\u00a0'); }

bool sameColour(const VTermColor& a, const VTermColor& b) {
  if (a.type != b.type) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

bool sameLook(const CellImage& a, const CellImage& b) {
  if (a.glyph != b.glyph || a.reverse != b.reverse || !sameColour(a.bg, b.bg)) return false;
  return isBlank(a) || (sameColour(a.fg, b.fg) && a.blink == b.blink);
}

int changedCells(const std::vector<CellImage>& a, const std::vector<CellImage>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameLook(a[i], b[i])) ++n;
  return n;
}

constexpr int kKinds = 7;
const char* const kKindNames[kKinds] = {"first frame (title)", "title key (the clear)", "typed character",
                                        "ENTER to next prompt", "report screen", "sink and climb table",
                                        "closing"};

struct Kind {
  int frames = 0;
  long bytes = 0;
  long cells = 0;
  double firstByteMs = 0;
};

// One frame of the session: its kind, the screen it left, and its bytes.
struct Frame {
  int kind;
  std::vector<CellImage> cells;
  long bytes;
};

// Reads until the program has written nothing for a while: the frame is complete.
// Returns the time from sending the key to the frame's first byte.
double readFrame(PtySession& pty, Clock::time_point sent, int quietMs = 150) {
  double firstByte = -1;
  pollfd p{pty.master, POLLIN, 0};
  while (poll(&p, 1, quietMs) > 0) {
    char buffer[8192];
    const ssize_t n = read(pty.master, buffer, sizeof buffer);
    if (n <= 0) break;
    if (firstByte < 0) firstByte = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    pty.output.append(buffer, static_cast<std::size_t>(n));
    pty.term.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return firstByte;
}

// The keys of the session and the kind of frame each one brings: the title key, "p",
// ENTER to end it, ENTER at the twelve parameter prompts (the last brings the report),
// "y" and ENTER (the table), "n" and ENTER (the closing picture).
struct Step {
  int kind;
  const char* keys;
};
std::vector<Step> sessionSteps() {
  std::vector<Step> steps = {{0, ""}, {1, "x"}, {2, "p"}};
  for (int i = 0; i < 13; ++i) steps.push_back({3, "\r"});
  steps.back().kind = 4;
  for (Step s : {Step{2, "y"}, Step{5, "\r"}, Step{2, "n"}, Step{6, "\r"}}) steps.push_back(s);
  return steps;
}

std::vector<Frame> measure(const char* colorterm, Kind (&kinds)[kKinds]) {
  PtySession pty(30, 80);
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {colorterm});
  std::vector<Frame> frames;
  auto previous = snapshot(pty.term);
  for (const Step& step : sessionSteps()) {
    const std::size_t before = pty.output.size();
    const auto sent = Clock::now();
    pty.send(step.keys);
    const double firstByte = readFrame(pty, sent);
    if (step.kind == 6) pty.waitForExit();
    auto now = snapshot(pty.term);
    Kind& k = kinds[step.kind];
    const long bytes = static_cast<long>(pty.output.size() - before);
    ++k.frames;
    k.bytes += bytes;
    k.cells += changedCells(previous, now);
    k.firstByteMs += firstByte < 0 ? 0 : firstByte;
    previous = now;
    frames.push_back({step.kind, std::move(now), bytes});
  }
  return frames;
}

// ---- The same screens through ncurses ------------------------------------------------------

// A palette number 0-15, or -1 for the terminal's own colour.
short colourNumber(const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? static_cast<short>(c.indexed.idx) : -1;
}

struct Pairs {
  std::map<int, short> numbers;
  short of(short fg, short bg) {
    const int key = (fg + 1) * 17 + (bg + 1);
    auto it = numbers.find(key);
    if (it != numbers.end()) return it->second;
    const auto n = static_cast<short>(numbers.size() + 1);
    init_pair(n, fg, bg);
    numbers[key] = n;
    return n;
  }
};

// Writes one screen into ncurses' standard screen. A blank takes the foreground of the
// cell before it when their backgrounds agree, as text written with its spaces would,
// so that ncurses changes colours no more often than the screen needs.
void putScreen(const std::vector<CellImage>& cells, int rows, int columns, Pairs& pairs) {
  for (int row = 0; row < rows; ++row) {
    short fg = -1, lastBg = -2;
    for (int col = 0; col < columns; ++col) {
      const CellImage& c = cells[static_cast<std::size_t>(row * columns + col)];
      const short bg = colourNumber(c.bg, true);
      if (!isBlank(c))
        fg = colourNumber(c.fg, false);
      else if (bg != lastBg)
        fg = -1;
      lastBg = bg;
      attr_t attrs = A_NORMAL;
      if (c.reverse) attrs |= A_REVERSE;
      if (c.blink && !isBlank(c)) attrs |= A_BLINK;
      const wchar_t text[2] = {static_cast<wchar_t>(c.glyph), 0};
      cchar_t cc{};
      setcchar(&cc, text, attrs, pairs.of(fg, bg), nullptr);
      mvadd_wch(row, col, &cc);
    }
  }
}

// The child: before each screen it waits for a byte on its terminal, then shows the
// screen with one refresh and says so on `done`; a last byte ends ncurses.
int replayChild(const std::vector<Frame>& frames, int rows, int columns, int done) {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  use_default_colors();
  curs_set(0);
  Pairs pairs;
  char byte = 0;
  for (std::size_t i = 0; i <= frames.size(); ++i) {
    if (read(STDIN_FILENO, &byte, 1) != 1) return 1;
    if (i == frames.size()) {
      endwin();
    } else {
      putScreen(frames[i].cells, rows, columns, pairs);
      refresh();
    }
    if (write(done, &byte, 1) != 1) return 1;
  }
  return 0;
}

struct Replay {
  long bytes[kKinds] = {};
  int framesChecked = 0;
  int framesMatching = 0;
};

Replay replayThroughNcurses(const std::vector<Frame>& frames) {
  constexpr int kRows = 30, kColumns = 80;
  int done[2];
  Replay replay;
  if (pipe(done) != 0) return replay;
  PtySession pty(kRows, kColumns);
  pty.startFunction([&] { return replayChild(frames, kRows, kColumns, done[1]); });
  close(done[1]);
  for (std::size_t i = 0; i <= frames.size(); ++i) {
    const std::size_t before = pty.output.size();
    pty.send("k");
    pollfd p{done[0], POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 5000) <= 0 || read(done[0], &byte, 1) != 1) break;
    readFrame(pty, Clock::now(), 30);
    const std::size_t index = std::min(i, frames.size() - 1);
    replay.bytes[frames[index].kind] += static_cast<long>(pty.output.size() - before);
    if (i == frames.size()) break;  // ncurses' end: back to the main screen
    const auto shown = snapshot(pty.term);
    ++replay.framesChecked;
    if (changedCells(shown, frames[i].cells) == 0) ++replay.framesMatching;
  }
  pty.waitForExit();
  close(done[0]);
  return replay;
}

double ratio(long a, long b) { return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0; }

void printSession(const char* label, const Kind (&kinds)[kKinds], const Replay* ncurses) {
  std::printf("\n%s\n", label);
  std::printf("%-24s %6s %9s %9s %11s %13s", "frame", "frames", "bytes", "cells", "bytes/cell", "first byte ms");
  if (ncurses) std::printf(" %9s %9s", "ncurses", "ratio");
  std::printf("\n");
  long allBytes = 0, allCells = 0, allNcurses = 0;
  for (int i = 0; i < kKinds; ++i) {
    const Kind& k = kinds[i];
    if (k.frames == 0) continue;
    allBytes += k.bytes;
    allCells += k.cells;
    std::printf("%-24s %6d %9ld %9ld %11.2f %13.2f", kKindNames[i], k.frames, k.bytes, k.cells, ratio(k.bytes, k.cells),
                k.firstByteMs / k.frames);
    if (ncurses) {
      allNcurses += ncurses->bytes[i];
      std::printf(" %9ld %9.2f", ncurses->bytes[i], ratio(k.bytes, ncurses->bytes[i]));
    }
    std::printf("\n");
  }
  std::printf("%-24s %6s %9ld %9ld %11.2f %13s", "whole session", "", allBytes, allCells, ratio(allBytes, allCells), "");
  if (ncurses) std::printf(" %9ld %9.2f", allNcurses, ratio(allBytes, allNcurses));
  std::printf("\n");
  if (ncurses)
    std::printf("ratio = Korvane / ncurses 6.4 for the same screens; ncurses showed %d of %d screens cell for cell\n",
                ncurses->framesMatching, ncurses->framesChecked);
}

}  // namespace

int main() {
  Kind standard[kKinds], trueColour[kKinds];
  const std::vector<Frame> frames = measure("COLORTERM", standard);
  const Replay ncurses = replayThroughNcurses(frames);
  printSession("16 standard colours", standard, &ncurses);
  measure("COLORTERM=truecolor", trueColour);
  printSession("24-bit colour (ncurses cannot show the exact palette: no comparison)", trueColour, nullptr);
  return 0;
}
