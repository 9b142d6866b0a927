// The standard host: the terminal or a transcript on standard output, keys from the
// terminal or from the bytes of standard input.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "platform/terminal_control.h"
#include "platform/terminfo.h"
#include "platform/transcript.h"

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
// One read takes at most this much; a call gives back at most kKeysPerCall new keys so
// that a long pipe is taken in steps.
constexpr std::size_t kReadBytes = 4096;
constexpr std::size_t kKeysPerCall = 4096;

struct StandardHost {
  bool opened = false;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool outputFailed = false;
  bool inputEnded = false;
  bool finished = false;
  KeyDecoder decoder;
  Clock::time_point lastByteAt{};
  int pendingBreaks = 0;
  // The last read took every byte the input had (fewer than it asked for).
  bool inputEmptied = false;
  // Terminal output: the renderer and the screen it last showed, to draw it again after
  // a resize or a stop.
  Renderer renderer;
  Screen shownScreen;
  bool screenShown = false;
  std::string out;
};
StandardHost host;

StandardHost& self(void* context) { return *static_cast<StandardHost*>(context); }

void send(StandardHost& h) {
  if (!h.outputFailed && !writeAll(kOutputFd, h.out)) h.outputFailed = true;
  h.out.clear();
}

void terminalSize(int& rows, int& columns) {
  winsize ws{};
  rows = kMaxRows;
  columns = kColumns;
  if (ioctl(kOutputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
}

// Copies what a redraw needs; the departed rows stay with the console's screen.
void keepShownScreen(StandardHost& h, const Screen& s) {
  h.shownScreen.mode = s.mode;
  h.shownScreen.rows = s.rows;
  h.shownScreen.cells = s.cells;
  h.shownScreen.cursorRow = s.cursorRow;
  h.shownScreen.cursorCol = s.cursorCol;
  h.shownScreen.entryCursor = s.entryCursor;
  h.shownScreen.entryCursorColour = s.entryCursorColour;
  h.shownScreen.bellsPending = 0;
  h.screenShown = true;
}

void drawFrame(StandardHost& h, const Screen& s) {
  renderFrame(h.renderer, s, h.out);
  // Ready before the frame goes out: a signal may come as soon as it is on the screen.
  setRestoreBytes(restoreBytes(h.renderer, s));
  send(h);
}

// A resize or a continue after a stop: the screen is drawn again in full.
void handleSignals(StandardHost& h) {
  const SignalEvents e = takeSignalEvents();
  h.pendingBreaks += e.breaks;
  if (!h.outputIsTerminal || (!e.resized && !e.continued)) return;
  if (e.continued) {
    reenterRawMode();
    forgetTerminalContents(h.renderer);
  }
  if (e.resized) {
    int rows = 0, columns = 0;
    terminalSize(rows, columns);
    resizeRenderer(h.renderer, rows, columns);
  }
  if (h.screenShown && !h.finished) drawFrame(h, h.shownScreen);
}

void present(void* context, Screen& s) {
  StandardHost& h = self(context);
  if (h.finished) return;
  handleSignals(h);
  if (h.outputIsTerminal) {
    keepShownScreen(h, s);
    drawFrame(h, s);
  } else {
    takeDepartedRows(s, h.out);
    send(h);
  }
  s.bellsPending = 0;
}

// ---- Keys ------------------------------------------------------------------------------

int millisecondsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A terminal's held Esc (or sequence start) is taken for what it is once no further byte
// has come for a short while. A pipe has no timing: it waits for the next byte.
int heldBytesTimeout(const StandardHost& h) {
  if (!holdsBytes(h.decoder) || h.decoder.source == KeySource::Pipe) return -1;
  return std::max(0, kEscapeWaitMilliseconds - millisecondsSince(h.lastByteAt));
}

void resolveExpiredBytes(StandardHost& h, std::deque<Key>& keys) {
  if (heldBytesTimeout(h) == 0) resolveHeldBytes(h.decoder, keys);
}

// Reads one piece of input. Returns false when the input has ended or failed.
bool readInput(StandardHost& h, std::deque<Key>& keys) {
  char buffer[kReadBytes];
  const ssize_t n = read(kInputFd, buffer, sizeof buffer);
  if (n > 0) {
    feedBytes(h.decoder, std::string_view(buffer, static_cast<std::size_t>(n)), keys);
    h.lastByteAt = Clock::now();
    h.inputEmptied = static_cast<std::size_t>(n) < sizeof buffer;
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void endInput(StandardHost& h, std::deque<Key>& keys) {
  h.inputEnded = true;
  resolveHeldBytes(h.decoder, keys);
}

bool readKeys(void* context, std::deque<Key>& keys, bool wait) {
  StandardHost& h = self(context);
  const std::size_t before = keys.size();
  // A look without waiting straight after a read that emptied the input finds nothing
  // worth a system call: what comes in between is taken by the next wait, which follows
  // at once (the caller presents the screen and waits for keys).
  const bool justEmptied = std::exchange(h.inputEmptied, false);
  for (;;) {
    handleSignals(h);
    for (; h.pendingBreaks > 0; --h.pendingBreaks) keys.push_back(breakKey());
    if (h.inputEnded) return false;
    if (keys.size() - before >= kKeysPerCall) return true;
    if (!wait && justEmptied) return true;
    pollfd fds[2] = {{kInputFd, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    const int timeout = keys.size() > before || !wait ? 0 : heldBytesTimeout(h);
    const int ready = poll(fds, wakeFd() >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) {
      endInput(h, keys);
      return false;
    }
    if (ready > 0 && fds[0].revents != 0) {
      if (!readInput(h, keys)) {
        endInput(h, keys);
        return false;
      }
      // Keys in hand: the caller comes back for more, so no second poll for this read.
      if (keys.size() > before) return true;
      continue;
    }
    if (ready != 0) continue;  // a signal: handled at the top
    // Nothing further has come: only now may a held Esc stand on its own.
    resolveExpiredBytes(h, keys);
    if (keys.size() > before || !wait) return true;
  }
}

void pause(void*, int milliseconds) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (int left = milliseconds; left > 0; left = -millisecondsSince(end)) poll(nullptr, 0, left);
}

// ---- The end -------------------------------------------------------------------------

void finish(void* context, Screen& s) {
  StandardHost& h = self(context);
  if (h.finished) return;
  handleSignals(h);
  if (h.outputIsTerminal) {
    renderLastFrame(h.renderer, s, h.out);
  } else {
    takeDepartedRows(s, h.out);
    appendScreenRows(s, h.out);
  }
  s.bellsPending = 0;
  send(h);
  h.finished = true;
  releaseTerminal();
}

// The process ends by exit() without the host finished: the terminal is still put back.
void releaseAtExit() {
  if (host.finished) return;
  if (host.outputIsTerminal && host.screenShown) {
    host.out = restoreBytes(host.renderer, host.shownScreen);
    send(host);
  }
  host.finished = true;
  releaseTerminal();
}

}  // namespace

Host openStandardHost() {
  StandardHost& h = host;
  if (!h.opened) {
    h.opened = true;
    h.inputIsTerminal = isatty(kInputFd) == 1;
    h.outputIsTerminal = isatty(kOutputFd) == 1;
    h.decoder.source = h.inputIsTerminal ? KeySource::Terminal : KeySource::Pipe;
    if (h.outputIsTerminal) {
      int rows = 0, columns = 0;
      terminalSize(rows, columns);
      startRenderer(h.renderer, rows, columns, colourDepthFor(std::getenv("COLORTERM")));
      h.renderer.backgroundColourErase = terminalHasBackgroundErase(std::getenv("TERM"));
      setRestoreBytes(restoreBytes(h.renderer, h.shownScreen));
    }
    takeTerminal(kInputFd, h.inputIsTerminal, h.outputIsTerminal);
    std::atexit(releaseAtExit);
  }
  Host result;
  result.context = &h;
  result.present = present;
  result.readKeys = readKeys;
  result.pause = pause;
  result.finish = finish;
  result.interactive = h.inputIsTerminal && h.outputIsTerminal;
  result.outputIsTerminal = h.outputIsTerminal;
  result.keepDepartedRows = !h.outputIsTerminal;
  return result;
}

}  // namespace korvane
