#include "web/web_host.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/renderer.h"

namespace korvane {

namespace {

// One cell as the page draws it. The flags are those of kBlink and its neighbours; the
// cursors are drawn over the glyph, so that the row's text stays the screen's.
struct PageCell {
  std::uint8_t glyph = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  std::uint8_t flags = 0;
};
constexpr std::uint8_t kBlink = 1, kReverse = 2, kUnderlineCursor = 4, kLowerHalfCursor = 8, kFullCursor = 16,
                       kBlinkingCursor = 32;

// The page's keys as the script queues them: the kind in the bits above 24, the value
// below.
constexpr int kCodeKey = 1, kUnicodeKey = 2, kSpecialKey = 3, kBreakKey = 4;

std::array<PageCell, std::size_t{kColumns} * kMaxRows> frame;

// A blank shows only its background, as on the terminal.
PageCell pageCell(const Screen& s, const Cell& c) {
  if (s.mode == 12) return PageCell{c.ch, static_cast<std::uint8_t>(c.attr & 15), 0, 0};
  return PageCell{c.ch, static_cast<std::uint8_t>(c.attr & 15), static_cast<std::uint8_t>((c.attr >> 4) & 7),
                  (c.attr & 0x80) ? kBlink : std::uint8_t{0}};
}

// While a wrap waits the entry cursor stands on column 80, as the terminal shows it.
// Mode 12 draws it into the cell by exclusive-or (a full or lower half block over a
// blank, in the entry's colour; reverse video over a character); mode 0 has the
// display's own cursor, an underline or, in insert mode, a block.
void drawEntryCursor(const Screen& s) {
  if (s.entryCursor == EntryCursor::Hidden || s.cursorRow < 1 || s.cursorRow > s.rows || s.cursorCol < 1) return;
  const int col = wrapIsWaiting(s) ? kColumns : s.cursorCol;
  PageCell& cell = frame[static_cast<std::size_t>((s.cursorRow - 1) * kColumns + (col - 1))];
  const bool insert = s.entryCursor == EntryCursor::Insert;
  if (s.mode != 12) {
    cell.flags |= insert ? kFullCursor | kBlinkingCursor : kUnderlineCursor | kBlinkingCursor;
  } else if (cp437IsBlank(cell.glyph)) {
    cell.fg = static_cast<std::uint8_t>(s.entryCursorColour & 15);
    cell.flags |= insert ? kLowerHalfCursor : kFullCursor;
  } else {
    cell.flags ^= kReverse;
  }
}

// clang-format off
EM_JS(void, pageDraw, (const void* cells, int rows, int bells), {
  Module.korvanePage.draw(HEAPU8.subarray(cells, cells + rows * 80 * 4), rows, bells);
});
// The glyphs as their UTF-8 forms, each after its length in bytes.
EM_JS(void, pageSetUp, (const void* glyphs, int glyphBytes, const void* palette), {
  const bytes = HEAPU8.slice(glyphs, glyphs + glyphBytes);
  const decoder = new TextDecoder();
  const table = [];
  for (let at = 0; at < bytes.length; at += 1 + bytes[at]) table.push(decoder.decode(bytes.subarray(at + 1, at + 1 + bytes[at])));
  Module.korvanePage.setUp(table, HEAPU8.slice(palette, palette + 48));
});
// The rows that scrolled off the top since the last frame, oldest first, as cells.
EM_JS(void, pageScrolled, (const void* cells, int rows), {
  Module.korvanePage.scrolled(HEAPU8.subarray(cells, cells + rows * 80 * 4), rows);
});
EM_JS(int, pageTakeKey, (), { return Module.korvanePage.takeKey(); });
EM_ASYNC_JS(void, pageWaitForKey, (), { await Module.korvanePage.keyArrived(); });
EM_ASYNC_JS(void, pagePause, (int milliseconds), {
  await new Promise(resolve => setTimeout(resolve, milliseconds));
});
EM_JS(void, pageFinished, (), { Module.korvanePage.finished(); });
EM_JS(int, hostUmask, (), {
  return typeof process !== 'undefined' && process.umask ? process.umask() : 18;
});
EM_JS(int, pageIsBrowser, (), { return typeof window !== 'undefined' && !!Module.korvanePage; });
// clang-format on

// The rows that left the screen go to the page's scrollback, drawn as the screen drew
// them; the screen itself is as the program left it.
void handOnDepartedRows(Screen& screen) {
  if (screen.departedRows.empty()) return;
  std::vector<PageCell> cells;
  cells.reserve(screen.departedRows.size() * kColumns);
  for (const ScreenRow& row : screen.departedRows)
    for (const Cell& c : row) cells.push_back(pageCell(screen, c));
  pageScrolled(cells.data(), static_cast<int>(screen.departedRows.size()));
}

void present(void*, Screen& screen) {
  handOnDepartedRows(screen);
  for (int i = 0; i < screen.rows * kColumns; ++i) frame[static_cast<std::size_t>(i)] = pageCell(screen, screen.cells[static_cast<std::size_t>(i)]);
  drawEntryCursor(screen);
  pageDraw(frame.data(), screen.rows, screen.bellsPending);
  screen.bellsPending = 0;
  screen.departedRows.clear();
}

bool takeKey(int encoded, std::deque<Key>& keys) {
  const int kind = encoded >> 24;
  const int value = encoded & 0xffffff;
  if (kind == kCodeKey) keys.push_back(charKey(static_cast<std::uint8_t>(value)));
  if (kind == kSpecialKey) keys.push_back(specialKey(static_cast<std::uint8_t>(value)));
  if (kind == kBreakKey) keys.push_back(breakKey());
  if (kind == kUnicodeKey)
    if (const std::optional<std::uint8_t> code = cp437FromUnicode(static_cast<char32_t>(value))) keys.push_back(charKey(*code));
  return kind != 0;
}

bool readKeys(void*, std::deque<Key>& keys, bool wait) {
  for (;;) {
    const std::size_t before = keys.size();
    while (takeKey(pageTakeKey(), keys)) {
    }
    if (!wait || keys.size() > before) return true;
    pageWaitForKey();
  }
}

void pause(void*, int milliseconds) { pagePause(milliseconds); }

void finish(void* context, Screen& screen) {
  present(context, screen);
  pageFinished();
}

// The page draws code page 437 by the platform's table and in its palette.
void setUpPage() {
  std::string glyphs;
  std::array<std::uint8_t, 48> palette{};
  for (int code = 0; code < 256; ++code) {
    const std::string_view utf8 = cp437Utf8(static_cast<std::uint8_t>(code));
    glyphs += static_cast<char>(utf8.size());
    glyphs += utf8;
  }
  for (int n = 0; n < 16; ++n) {
    const Rgb rgb = paletteRgb(n);
    palette[static_cast<std::size_t>(3 * n)] = rgb.r;
    palette[static_cast<std::size_t>(3 * n + 1)] = rgb.g;
    palette[static_cast<std::size_t>(3 * n + 2)] = rgb.b;
  }
  pageSetUp(glyphs.data(), static_cast<int>(glyphs.size()), palette.data());
}

}  // namespace

void adoptHostUmask() { umask(static_cast<mode_t>(hostUmask())); }

bool runsInPage() { return pageIsBrowser() != 0; }

Host openWebHost() {
  setUpPage();
  Host host;
  host.present = present;
  host.readKeys = readKeys;
  host.pause = pause;
  host.finish = finish;
  // The page is the console: keys come from its user, and it draws cells.
  host.interactive = true;
  host.outputIsTerminal = true;
  host.keepDepartedRows = true;  // the page's scrollback
  return host;
}

}  // namespace korvane
