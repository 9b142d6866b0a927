// Runs the program in a pseudo-terminal, one key at a time, through a powered design
// pass with the sink and climb table, and reports for each kind of frame the bytes it
// cost, the cells it changed and the time to its first byte. Run it from anywhere:
//   build-bench/bench/terminal_bench
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
};

std::vector<CellImage> snapshot(const VirtualTerminal& t) {
  std::vector<CellImage> cells;
  for (int row = 1; row <= t.rows; ++row)
    for (int col = 1; col <= t.columns; ++col) {
      const VTermScreenCell c = t.cell(row, col);
      cells.push_back({t.glyph(row, col), c.fg, c.bg, c.attrs.reverse != 0});
    }
  return cells;
}

bool sameColour(const VTermColor& a, const VTermColor& b) {
  if (a.type != b.type) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

int changedCells(const std::vector<CellImage>& a, const std::vector<CellImage>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].glyph != b[i].glyph || a[i].reverse != b[i].reverse || !sameColour(a[i].fg, b[i].fg) ||
        !sameColour(a[i].bg, b[i].bg))
      ++n;
  return n;
}

struct Kind {
  const char* name;
  int frames = 0;
  long bytes = 0;
  long cells = 0;
  double firstByteMs = 0;
};

// Reads until the program has written nothing for a while: the frame is complete.
// Returns the time from sending the key to the frame's first byte.
double readFrame(PtySession& pty, Clock::time_point sent) {
  double firstByte = -1;
  pollfd p{pty.master, POLLIN, 0};
  while (poll(&p, 1, 150) > 0) {
    char buffer[8192];
    const ssize_t n = read(pty.master, buffer, sizeof buffer);
    if (n <= 0) break;
    if (firstByte < 0) firstByte = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    pty.output.append(buffer, static_cast<std::size_t>(n));
    pty.term.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return firstByte;
}

void measure(const char* colorterm, const char* label) {
  PtySession pty(30, 80);
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {colorterm});
  Kind kinds[] = {{"first frame (title)"}, {"typed character"}, {"key to next prompt"},
                  {"report screen"},       {"sink and climb table"}, {"closing"}};
  auto previous = snapshot(pty.term);
  auto step = [&](int kind, const std::string& keys) {
    const std::size_t before = pty.output.size();
    const auto sent = Clock::now();
    pty.send(keys);
    const double firstByte = readFrame(pty, sent);
    const auto now = snapshot(pty.term);
    Kind& k = kinds[kind];
    ++k.frames;
    k.bytes += static_cast<long>(pty.output.size() - before);
    k.cells += changedCells(previous, now);
    k.firstByteMs += firstByte < 0 ? 0 : firstByte;
    previous = now;
  };
  // The title key, "p", then ENTER at the twelve parameter prompts, "y", "n".
  step(0, "");
  step(2, "x");
  step(1, "p");
  step(2, "\r");
  for (int i = 0; i < 11; ++i) step(2, "\r");
  step(3, "\r");
  step(1, "y");
  step(4, "\r");
  step(1, "n");
  step(5, "\r");
  pty.waitForExit();

  std::printf("\n%s\n", label);
  std::printf("%-24s %6s %9s %9s %11s %13s\n", "frame", "frames", "bytes", "cells", "bytes/cell", "first byte ms");
  long allBytes = 0, allCells = 0;
  for (const Kind& k : kinds) {
    if (k.frames == 0) continue;
    allBytes += k.bytes;
    allCells += k.cells;
    std::printf("%-24s %6d %9ld %9ld %11.2f %13.2f\n", k.name, k.frames, k.bytes, k.cells,
                k.cells ? static_cast<double>(k.bytes) / static_cast<double>(k.cells) : 0.0,
                k.firstByteMs / k.frames);
  }
  std::printf("%-24s %6s %9ld %9ld %11.2f\n", "all", "", allBytes, allCells,
              allCells ? static_cast<double>(allBytes) / static_cast<double>(allCells) : 0.0);
}

}  // namespace

int main() {
  measure("COLORTERM", "16 standard colours");
  measure("COLORTERM=truecolor", "24-bit colour");
  return 0;
}
