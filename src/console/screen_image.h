// console: screen-image files, memory images of the 80 x 25 colour text screen.
//
// A file is a 7-byte little-endian header (tag, segment, offset, length) and `length`
// bytes that go to the address segment * 16 + offset and onward. Only the 4000 visible
// bytes of the mode-0 text screen memory (0xB8000 on) exist here: byte i of it is byte i
// of the screen model's cells (cell k's character is byte 2k, its attribute 2k + 1).
// Bytes meant for any other address are dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace korvane {

struct ScreenImageHeader {
  std::uint8_t tag = 0xFD;  // written so, never checked
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
};
constexpr int kScreenImageHeaderBytes = 7;
// Where the colour text screen memory starts: segment 0xB800, offset 0.
constexpr std::uint32_t kTextMemoryAddress = 0xB8000;

// Loads a screen image into the text screen. The file is looked for as named; a plain
// name (no directory part) that is not in the current directory is then looked for in
// the installed data folder (the build's CMAKE_INSTALL_DATADIR/korvane, share/korvane
// beside the executable's bin folder by default), then beside the executable.
// Failures: "File not found" (53), "Path not found" (76), "Path/File access error"
// (75; also anything but a regular file: a directory, a FIFO, a device, which are
// opened without waiting and never read), "Permission denied" (70, another process
// holds a lock on the file), "Bad file mode" (54, the file ends before its header or
// its data; the data read stay in place). A failure carries as its context the file
// and, for a missing one, every place looked in. Cursor, colour and mode are never
// changed. In mode 12 the text screen memory is not shown, so the bytes land nowhere.
void loadScreenImage(Console& console, std::string_view fileName);

}  // namespace korvane
