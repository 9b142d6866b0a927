// The screen-image loader on arbitrary file contents.
//
// Input: one byte of set-up (bit 0: the console is in mode 12; the other bits vary the
// screen's prior contents), then the file's bytes, written to a private temporary file.
//
// Rules: the only failure is "Bad file mode", exactly when the file is shorter than
// the header or than the data its header announces. In mode 0 the cells become what
// the header says: byte i of the data lands at byte (segment * 16 + offset + i -
// 0xB8000) of the screen model when that lies within the 4000 visible bytes, and no
// other cell changes (those beyond the 4000 bytes included); in mode 12 no cell
// changes. No other field of the console changes in either mode, but for the failure
// context that a failure leaves for the line on standard error.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "base/failure.h"
#include "console/screen_image.h"
#include "fuzz_check.h"

namespace {

using korvane::Console;
using korvane::Screen;

std::string& imageFolder() {
  static std::string folder;
  return folder;
}

void removeImageFolder() {
  std::remove((imageFolder() + "/image.bsv").c_str());
  ::rmdir(imageFolder().c_str());
}

// A file of this process's own, removed again when the fuzzer exits.
const std::string& imagePath() {
  static const std::string path = [] {
    char dir[] = "/tmp/korvane-fuzz-image-XXXXXX";
    if (::mkdtemp(dir) == nullptr) korvane::fuzz::broken("a temporary folder can be made", __FILE__, __LINE__);
    imageFolder() = dir;
    std::atexit(removeImageFolder);
    return imageFolder() + "/image.bsv";
  }();
  return path;
}

void writeFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(imagePath().c_str(), "wb");
  if (f == nullptr) korvane::fuzz::broken("the temporary file can be written", __FILE__, __LINE__);
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void startConsole(Console& c, std::uint8_t setup) {
  korvane::initConsole(c, korvane::Host{});
  if ((setup & 1) != 0) korvane::setScreenMode(c, 12);
  for (std::size_t i = 0; i < c.screen.cells.size(); ++i)
    c.screen.cells[i] = korvane::Cell{static_cast<std::uint8_t>(i * 7 + setup), static_cast<std::uint8_t>(i ^ setup)};
  c.screen.cursorRow = 1 + setup % c.screen.rows;
  c.screen.cursorCol = 1 + setup % korvane::kWaitingWrapColumn;  // a waiting wrap too
  c.colour = static_cast<std::uint8_t>(setup % 16);
}

// The screen model's bytes as the header places the file's data.
Screen expectedScreen(const Screen& before, const std::uint8_t* file, std::size_t size) {
  Screen s = before;
  if (s.mode != 0 || size < korvane::kScreenImageHeaderBytes) return s;
  const std::uint32_t segment = file[1] | file[2] << 8, offset = file[3] | file[4] << 8;
  const std::size_t length = file[5] | file[6] << 8;
  const std::uint32_t address = segment * 16 + offset;
  const std::size_t present = std::min(length, size - korvane::kScreenImageHeaderBytes);
  auto* bytes = reinterpret_cast<std::uint8_t*>(s.cells.data());
  for (std::size_t i = 0; i < present; ++i) {
    const std::uint64_t at = std::uint64_t{address} + i;
    if (at >= korvane::kTextMemoryAddress && at < korvane::kTextMemoryAddress + korvane::kTextMemoryBytes)
      bytes[at - korvane::kTextMemoryAddress] = file[korvane::kScreenImageHeaderBytes + i];
  }
  return s;
}

bool shortFile(const std::uint8_t* file, std::size_t size) {
  if (size < korvane::kScreenImageHeaderBytes) return true;
  const std::size_t length = file[5] | file[6] << 8;
  return size - korvane::kScreenImageHeaderBytes < length;
}

// Every field of the console but the cells, which are compared on their own.
bool sameApartFromCells(const Console& a, const Console& b) {
  const Screen &s = a.screen, &t = b.screen;
  return s.mode == t.mode && s.rows == t.rows && s.cursorRow == t.cursorRow &&
         s.cursorCol == t.cursorCol && s.entryCursor == t.entryCursor &&
         s.entryCursorColour == t.entryCursorColour && s.bellsPending == t.bellsPending &&
         s.keepDepartedRows == t.keepDepartedRows && s.departedRows.size() == t.departedRows.size() &&
         a.keys == b.keys && a.inputEnded == b.inputEnded && a.colour == b.colour &&
         a.keyLabels == b.keyLabels && a.restored == b.restored && a.startMode == b.startMode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setup = data[0];
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  writeFile(file, fileSize);

  Console console;
  startConsole(console, setup);
  const Console before = console;
  bool failedBadFileMode = false;
  try {
    korvane::loadScreenImage(console, imagePath());
  } catch (const korvane::Failure& f) {
    FUZZ_REQUIRE(f.code == korvane::FailureCode::BadFileMode);
    failedBadFileMode = true;
  } catch (...) {
    korvane::fuzz::broken("the loader raises only failures", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(failedBadFileMode == shortFile(file, fileSize));
  FUZZ_REQUIRE(sameApartFromCells(console, before));
  FUZZ_REQUIRE(console.screen.cells == expectedScreen(before.screen, file, fileSize).cells);
  return 0;
}
