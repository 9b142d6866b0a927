// A whole scripted dialogue on arbitrary keys.
//
// Input: one byte of set-up (bit 0: one key per read, as a slow typist; bit 1: a user
// at the terminal, so a failure waits for a key), then the keys: each byte is a
// character key ("\n" is ENTER), and a 0 byte makes the byte after it a special key's
// scan code. The end of the script is the end of the input, which is a break.
//
// Rules: runProgram always ends (a time-out is a finding), never lets anything escape,
// and returns 0, 1 or 130. Every end restores the console once: the start-up text mode,
// the label line off, no entry cursor, the cursor on the screen. A normal end shows
// the closing picture on rows 1 to 24, a blank row 25 and the cursor at row 1,
// column 1.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "console/screen_image.h"
#include "driver/driver.h"
#include "support/script_host.h"
#include "fuzz_check.h"

namespace {

using korvane::Key;
using korvane::Screen;

constexpr int kPictureRows = 24;  // the rows of the closing picture that stay shown

// The program reads its pictures from the current folder; they are made in the build
// folder. Gives the 4000 bytes of the text screen as the closing picture leaves them
// on a cleared screen (the picture is loaded at 0xB800:0000).
const std::vector<std::uint8_t>& closingScreen() {
  static const std::vector<std::uint8_t> bytes = [] {
    if (::chdir(KORVANE_BUILD_DIR) != 0) korvane::fuzz::broken("the build folder exists", __FILE__, __LINE__);
    std::vector<std::uint8_t> file(korvane::kScreenImageHeaderBytes + korvane::kTextMemoryBytes);
    std::FILE* f = std::fopen("korvanee.bsv", "rb");
    if (f == nullptr) korvane::fuzz::broken("the closing picture is built", __FILE__, __LINE__);
    const std::size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    FUZZ_REQUIRE(got >= korvane::kScreenImageHeaderBytes && file[1] == 0 && file[2] == 0xB8 &&
                 file[3] == 0 && file[4] == 0);
    const std::size_t length = std::min<std::size_t>(file[5] | file[6] << 8, got - korvane::kScreenImageHeaderBytes);
    std::vector<std::uint8_t> screen;
    for (int i = 0; i < korvane::kTextMemoryBytes / 2; ++i) {
      screen.push_back(korvane::blankCell(0).ch);
      screen.push_back(korvane::blankCell(0).attr);
    }
    std::copy_n(file.begin() + korvane::kScreenImageHeaderBytes, length, screen.begin());
    return screen;
  }();
  return bytes;
}

std::vector<Key> keysFrom(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size)
      keys.push_back(korvane::specialKey(data[++i]));
    else
      keys.push_back(korvane::keysOf(std::string_view(reinterpret_cast<const char*>(data) + i, 1))[0]);
  }
  return keys;
}

void checkRestored(const korvane::Console& c, const korvane::ScriptHost& host) {
  const Screen& s = c.screen;
  FUZZ_REQUIRE(c.restored && host.finishes == 1);
  FUZZ_REQUIRE(s.mode == 0 && s.rows == korvane::kTextModeRows && !c.keyLabels);
  FUZZ_REQUIRE(s.entryCursor == korvane::EntryCursor::Hidden);
  FUZZ_REQUIRE(s.cursorRow >= 1 && s.cursorRow <= s.rows);
  FUZZ_REQUIRE(s.cursorCol >= 1 && s.cursorCol <= korvane::kWaitingWrapColumn);
}

void checkClosingPicture(const Screen& s) {
  const std::vector<std::uint8_t>& picture = closingScreen();
  FUZZ_REQUIRE(std::memcmp(s.cells.data(), picture.data(), std::size_t{kPictureRows} * korvane::kColumns * 2) == 0);
  for (int col = 1; col <= korvane::kColumns; ++col)
    FUZZ_REQUIRE(korvane::cellAt(s, korvane::kTextModeRows, col) == korvane::blankCell(0));
  FUZZ_REQUIRE(s.cursorRow == 1 && s.cursorCol == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)closingScreen();
  if (size == 0) return 0;
  korvane::ScriptHost host;
  host.oneKeyPerRead = (data[0] & 1) != 0;
  host.interactive = (data[0] & 2) != 0;
  host.script = keysFrom(data + 1, size - 1);
  korvane::Console console;
  korvane::initConsole(console, korvane::scriptHost(host));
  int status = -1;
  try {
    status = korvane::runProgram(console).status;
  } catch (...) {
    korvane::fuzz::broken("runProgram lets nothing escape", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(status == korvane::kExitNormal || status == korvane::kExitFailure ||
               status == korvane::kExitBreak);
  checkRestored(console, host);
  if (status == korvane::kExitNormal) checkClosingPicture(console.screen);
  return 0;
}
