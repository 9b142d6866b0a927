// The comparison for the whole-program measurements: a process that does nothing but
// write the title picture's 4000 bytes of cells to the terminal, as one frame of the
// same renderer, and then waits for a line of input (as the program waits for a key at
// its title), so both are measured the same way. With MINIMAL_FRAME_ECHO set it then
// takes the terminal raw and writes every key's bytes straight back until Ctrl+C: the
// least a key can cost. Run in the folder that holds korvaneb.bsv.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/terminfo.h"

namespace {

// The picture file as the picture tool writes it: a 7-byte header, then the 4000 bytes
// of text screen memory, character and attribute byte for each cell.
constexpr long kHeaderBytes = 7;

bool loadTitle(korvane::Screen& screen) {
  std::FILE* f = std::fopen("korvaneb.bsv", "rb");
  if (f == nullptr) return false;
  unsigned char bytes[kHeaderBytes + korvane::kTextMemoryBytes];
  const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n != sizeof bytes) return false;
  unsigned char* cells = reinterpret_cast<unsigned char*>(screen.cells.data());
  std::copy(std::begin(bytes) + kHeaderBytes, std::end(bytes), cells);
  return true;
}

bool writeAll(const char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void echoKeys() {
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  termios raw = before;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  pollfd p{STDIN_FILENO, POLLIN, 0};
  char bytes[256];
  while (poll(&p, 1, -1) > 0) {
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0 || bytes[0] == 3 || !writeAll(bytes, static_cast<std::size_t>(n))) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &before);
}

}  // namespace

int main() {
  korvane::Screen screen;
  if (!loadTitle(screen)) {
    std::fputs("minimal_frame: cannot read korvaneb.bsv\n", stderr);
    return 1;
  }
  winsize ws{};
  int rows = korvane::kTextModeRows, columns = korvane::kColumns;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
  korvane::Renderer renderer;
  korvane::startRenderer(renderer, rows, columns, korvane::colourDepthFor(std::getenv("COLORTERM")));
  renderer.backgroundColourErase = korvane::terminalHasBackgroundErase(std::getenv("TERM"));
  std::string out;
  korvane::renderFrame(renderer, screen, out);
  if (!writeAll(out.data(), out.size())) return 1;
  if (std::getenv("MINIMAL_FRAME_ECHO") != nullptr) {
    echoKeys();
    return 0;
  }
  char line[256];
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, line, sizeof line);
  return 0;
}
