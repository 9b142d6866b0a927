// The standard host: the terminal or a transcript on standard output, keys from the
// terminal or from the bytes of standard input.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "base/write_all.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "platform/terminal_control.h"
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
// Keys typed while the notice hides the screen wait, up to this many; then the input
// is left unread (the terminal holds it) until the screen is visible again.
constexpr std::size_t kMostWaitingKeys = 4096;

struct StandardHost {
  bool opened = false;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool outputFailed = false;
  int outputError = 0;  // the errno of the write that failed
  bool inputEnded = false;
  bool finished = false;
  Charset charset = Charset::Utf8;  // the locale's, for the terminal and the transcript
  KeyDecoder decoder;
  Clock::time_point lastByteAt{};
  int pendingBreaks = 0;
  // The last read took every byte the input had (fewer than it asked for).
  bool inputEmptied = false;
  // Keys (a break too) that came while the notice hid the screen, in their order.
  std::deque<Key> waiting;
  // Terminal output: the renderer and the screen it last showed, to draw it again after
  // a resize or a stop.
  Renderer renderer;
  Screen shownScreen;
  bool screenShown = false;
  std::string out;
  // Why the host could not be opened, for standard error; empty when it was.
  std::string problem;
};
StandardHost theStandardHost;

StandardHost& self(void* context) { return *static_cast<StandardHost*>(context); }

void failOutput(StandardHost& h, int error) {
  h.outputFailed = true;
  h.outputError = error;
}

void send(StandardHost& h) {
  if (!h.outputFailed && !writeAll(kOutputFd, h.out)) failOutput(h, errno);
  h.out.clear();
}

void terminalSize(int& rows, int& columns) {
  rows = kMaxRows;
  columns = kColumns;
  readTerminalSize(kOutputFd, rows, columns);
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
  h.shownScreen.rowInView = s.rowInView;
  h.screenShown = true;
}

void drawFrame(StandardHost& h, const Screen& s) {
  renderFrame(h.renderer, s, h.out);
  // Ready before the frame goes out: a signal may come as soon as it is on the screen.
  setRestoreBytes(restoreBytes(h.renderer, s));
  send(h);
}

// A resize or a continue after a stop: the screen is drawn again in full, for the
// window's size as it is now. A continue reads the size too: a window resized while
// the program was stopped sent its SIGWINCH to the shell that held the terminal, so
// the size found at the stop may be gone (and with it the view, or the notice).
void handleSignals(StandardHost& h) {
  const SignalEvents e = takeSignalEvents();
  h.pendingBreaks += e.breaks;
  if (!h.outputIsTerminal || (!e.resized && !e.continued)) return;
  if (e.continued) forgetTerminalContents(h.renderer);
  int rows = 0, columns = 0;
  terminalSize(rows, columns);
  resizeRenderer(h.renderer, rows, columns);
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
    takeDepartedRows(s, h.out, h.charset);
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

// While the notice hides the screen, keys are not given to the prompt behind it: a
// key typed there, Ctrl+C and a SIGINT's break included, would act unseen. They wait
// in the host and are given in their order once the screen is visible again.
bool screenHidden(const StandardHost& h) { return h.outputIsTerminal && h.renderer.noticeShown; }

std::deque<Key>& keysFor(StandardHost& h, std::deque<Key>& keys) { return screenHidden(h) ? h.waiting : keys; }

void releaseWaitingKeys(StandardHost& h, std::deque<Key>& keys) {
  keys.insert(keys.end(), h.waiting.begin(), h.waiting.end());
  h.waiting.clear();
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
    for (; h.pendingBreaks > 0; --h.pendingBreaks) keysFor(h, keys).push_back(breakKey());
    if (!screenHidden(h) || h.inputEnded) releaseWaitingKeys(h, keys);
    // No one sees what further keys would answer once the output has failed.
    if (h.inputEnded || h.outputFailed) return false;
    if (keys.size() - before >= kKeysPerCall) return true;
    if (!wait && justEmptied) return true;
    const bool takeInput = !screenHidden(h) || h.waiting.size() < kMostWaitingKeys;
    pollfd fds[2] = {{takeInput ? kInputFd : -1, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    const int timeout = keys.size() > before || !wait ? 0 : heldBytesTimeout(h);
    const int ready = poll(fds, wakeFd() >= 0 ? 2 : 1, timeout);
    std::deque<Key>& into = keysFor(h, keys);
    if (ready < 0 && errno != EINTR) {
      endInput(h, into);
      continue;
    }
    if (ready > 0 && fds[0].revents != 0) {
      if (!readInput(h, into))
        endInput(h, into);
      else if (keys.size() > before)
        return true;  // keys in hand: the caller comes back for more, no second poll for this read
      continue;
    }
    if (ready != 0) continue;  // a signal: handled at the top
    // Nothing further has come: only now may a held Esc stand on its own.
    resolveExpiredBytes(h, into);
    if (keys.size() > before || !wait) return true;
  }
}

void pause(void*, int milliseconds) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (int left = milliseconds; left > 0; left = -millisecondsSince(end)) poll(nullptr, 0, left);
}

// ---- The end -------------------------------------------------------------------------

// The last frame's cells, then the teardown that every end takes (restore bytes: the
// colours reset, the cursor shown in its own shape below the screen's last row;
// then the settings).
void finish(void* context, Screen& s) {
  StandardHost& h = self(context);
  if (h.finished) return;
  handleSignals(h);
  if (h.outputIsTerminal) {
    renderLastFrame(h.renderer, s, h.out);
    setRestoreBytes(restoreBytes(h.renderer, s));
  } else {
    takeDepartedRows(s, h.out, h.charset);
    appendScreenRows(s, h.out, h.charset);
  }
  s.bellsPending = 0;
  send(h);
  h.finished = true;
  releaseTerminal();
}

// Descriptors 0, 1 and 2 are open before anything else is: a closed one gets
// /dev/null, so that no pipe or file takes its place. A closed standard input is then
// an input that has ended; a closed standard output is an output that cannot be
// written. False when /dev/null cannot be opened.
bool openClosedStandardDescriptors(StandardHost& h) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, since the ones below it are open.
    const int opened = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
    if (fd == kOutputFd) failOutput(h, EBADF);
  }
  return true;
}

void openHost(StandardHost& h, const TerminalEnvironment& env) {
  if (!openClosedStandardDescriptors(h)) {
    h.problem = std::string("cannot open /dev/null for a closed standard descriptor: ") + std::strerror(errno);
    return;
  }
  h.inputIsTerminal = env.inputIsTerminal;
  h.outputIsTerminal = env.outputIsTerminal;
  h.decoder.source = h.inputIsTerminal ? KeySource::Terminal : KeySource::Pipe;
  h.charset = env.charset;
  h.decoder.charset = h.charset;
  // A terminal that cannot place the cursor cannot show the screen.
  if (h.outputIsTerminal && env.cannotPlaceCursor) {
    h.problem =
        "this terminal (TERM=dumb) cannot place the cursor; run Korvane in a terminal that can, "
        "or redirect its output for a plain-text transcript";
    return;
  }
  if (h.outputIsTerminal) {
    const bool sized = env.rows > 0 && env.columns > 0;
    startRenderer(h.renderer, sized ? env.rows : kMaxRows, sized ? env.columns : kColumns, env.colours, h.charset);
    h.renderer.backgroundColourErase = env.backgroundColourErase;
    setRestoreBytes(restoreBytes(h.renderer, h.shownScreen));
  }
  if (const int error = takeTerminal(kInputFd, h.inputIsTerminal, h.outputIsTerminal); error != 0)
    h.problem = std::string("cannot set up the terminal: ") + std::strerror(error);
}

}  // namespace

std::string standardHostProblem() { return theStandardHost.problem; }

int standardOutputError() { return theStandardHost.outputError; }

Host openStandardHost(const TerminalEnvironment& env) {
  StandardHost& h = theStandardHost;
  if (!h.opened) {
    h.opened = true;
    openHost(h, env);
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
