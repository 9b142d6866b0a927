#include "platform/terminal_control.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/signals.h"

namespace korvane {

namespace {

// Every signal whose default action ends the process (base's table) puts the terminal
// back first, then is raised again with its default action so the process ends by it.
// SIGINT is the Ctrl+Break key, and SIGTSTP and SIGCONT have their own handlers.
constexpr int kAnnouncedSignals[] = {SIGINT, SIGWINCH, SIGCONT};

bool endsTheProcess(int sig) { return sig != SIGINT && signalEndsTheProcess(sig); }

struct RestoreBuffer {
  char bytes[64];
  volatile std::size_t length;
};

// Everything the signal handlers read or write.
struct TerminalHold {
  bool taken = false;
  int inputFd = -1;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t rawActive = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t breaks = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  // Set by a handler after its flag and before its wake-up byte: while it is clear there
  // is nothing to take, and the key path makes no system call for signals.
  std::atomic<bool> announced{false};
  // Two buffers, so a handler never reads one that is being filled.
  RestoreBuffer restore[2]{};
  volatile sig_atomic_t restoreIndex = 0;
};
TerminalHold hold;
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

void wake() {
  hold.announced.store(true);
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost.
  [[maybe_unused]] const ssize_t n = write(hold.wakeWrite, &byte, 1);
  errno = saved;
}

// The terminal as it was found: the prepared bytes (colours, cursor), then the saved
// settings, with the keys typed ahead dropped so that they do not reach the shell.
// Async-signal-safe (write, tcsetattr, tcflush only): every end of the process and a
// stop come through here.
void putTerminalBack() {
  if (hold.outputIsTerminal) {
    const RestoreBuffer& b = hold.restore[hold.restoreIndex];
    std::size_t done = 0;
    while (done < b.length) {
      const ssize_t n = write(STDOUT_FILENO, b.bytes + done, b.length - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (!(n < 0 && errno == EINTR))
        break;
    }
  }
  if (hold.rawActive) {
    tcsetattr(hold.inputFd, TCSANOW, &hold.saved);
    tcflush(hold.inputFd, TCIFLUSH);
  }
}

void setHandler(int sig, void (*handler)(int), int flags, bool blockAll = false) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  if (blockAll)
    sigfillset(&sa.sa_mask);
  else
    sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void onEndingSignal(int sig) {
  putTerminalBack();
  setHandler(sig, SIG_DFL, 0);
  // Blocked while this handler runs; delivered with the default action on return.
  raise(sig);
}

void onStop(int) {
  const int savedErrno = errno;
  putTerminalBack();
  setHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: SIGCONT's handler has taken raw mode back and asked for a redraw.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  setHandler(SIGTSTP, onStop, SA_RESTART);
  errno = savedErrno;
}

// The one place that takes raw mode back after a stop.
void onContinue(int) {
  const int savedErrno = errno;
  if (hold.rawActive) tcsetattr(hold.inputFd, TCSANOW, &hold.raw);
  hold.continued = 1;
  wake();
  errno = savedErrno;
}

void onInterrupt(int) {
  hold.breaks = hold.breaks + 1;
  wake();
}

void onResize(int) {
  hold.resized = 1;
  wake();
}

// No ICANON, ECHO or ISIG (Ctrl+C arrives as byte 3), no IEXTEN (Ctrl+V and Ctrl+O
// arrive), no IXON (Ctrl+S and Ctrl+Q arrive), no ICRNL (ENTER arrives as 13). No
// OPOST: the renderer sends exactly the bytes it means (its "\r\n" would otherwise go
// out as "\r\r\n"); the saved settings bring translation back at the release.
termios rawModeOf(const termios& t) {
  termios raw = t;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool makeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  hold.wakeRead = fds[0];
  hold.wakeWrite = fds[1];
  return true;
}

// The dispositions found at start, put back at the release. A signal that was ignored
// at start (SIGHUP under nohup, SIGINT in a background job) stays ignored.
struct sigaction savedActions[NSIG];
bool handled[NSIG];

void takeSignal(int sig, void (*handler)(int), int flags, bool blockAll = false) {
  if (sigaction(sig, nullptr, &savedActions[sig]) != 0) return;
  if (savedActions[sig].sa_handler == SIG_IGN) return;
  setHandler(sig, handler, flags, blockAll);
  handled[sig] = true;
}

void installHandlers() {
  takeSignal(SIGINT, onInterrupt, SA_RESTART);
  takeSignal(SIGCONT, onContinue, SA_RESTART);
  if (hold.outputIsTerminal) takeSignal(SIGWINCH, onResize, SA_RESTART);
  if (!hold.inputIsTerminal && !hold.outputIsTerminal) return;
  takeSignal(SIGTSTP, onStop, SA_RESTART);
  // Signals that glibc keeps for itself (between SIGRTMIN's kernel value and SIGRTMIN)
  // refuse sigaction and are left alone.
  for (int sig = 1; sig <= SIGRTMAX; ++sig)
    if (endsTheProcess(sig)) takeSignal(sig, onEndingSignal, SA_RESETHAND, true);
}

void removeHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!handled[sig]) continue;
    sigaction(sig, &savedActions[sig], nullptr);
    handled[sig] = false;
  }
}

void closeWakePipe() {
  close(hold.wakeRead);
  close(hold.wakeWrite);
  hold.wakeRead = hold.wakeWrite = -1;
}

// Raw mode, going on after an interruption. Returns 0 or the error.
int enterRawMode(int fd) {
  for (;;) {
    if (tcsetattr(fd, TCSAFLUSH, &hold.raw) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int takeTerminal(int inputFd, bool inputIsTerminal, bool outputIsTerminal) {
  if (hold.taken) return 0;
  if (!makeWakePipe()) return errno;
  hold.inputFd = inputFd;
  hold.inputIsTerminal = inputIsTerminal;
  hold.outputIsTerminal = outputIsTerminal;
  // Handlers first would restore settings not yet saved; raw mode first could be left
  // behind by a signal in between. Block the signals across both.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  int error = 0;
  if (inputIsTerminal && tcgetattr(inputFd, &hold.saved) != 0) error = errno;
  if (error == 0) {
    hold.raw = rawModeOf(hold.saved);
    installHandlers();
    if (inputIsTerminal) error = enterRawMode(inputFd);
  }
  if (error != 0) {
    removeHandlers();
    closeWakePipe();
  } else {
    hold.rawActive = inputIsTerminal ? 1 : 0;
    hold.taken = true;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  static bool releasedAtExit = false;
  if (hold.taken && !releasedAtExit) releasedAtExit = std::atexit(releaseTerminal) == 0;
  return error;
}

void releaseTerminal() {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (hold.taken) {
    hold.taken = false;
    putTerminalBack();
    hold.rawActive = 0;
    removeHandlers();
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void setRestoreBytes(std::string_view bytes) {
  const int next = 1 - hold.restoreIndex;
  RestoreBuffer& b = hold.restore[next];
  const std::size_t n = std::min(bytes.size(), sizeof b.bytes - 1);
  std::memcpy(b.bytes, bytes.data(), n);
  b.length = n;
  std::atomic_signal_fence(std::memory_order_release);
  hold.restoreIndex = next;
}

int wakeFd() { return hold.wakeRead; }

SignalEvents takeSignalEvents() {
  // Cleared before the pipe is emptied: a signal after this point either leaves its byte
  // in the pipe or has set its flag before the flags are read below.
  if (!hold.announced.exchange(false)) return {};
  char drain[64];
  while (hold.wakeRead >= 0 && read(hold.wakeRead, drain, sizeof drain) > 0) {
  }
  SignalEvents e;
  // Each flag is taken by swapping in zero with the signals held back, so none is lost
  // between reading and clearing.
  sigset_t announced, old;
  sigemptyset(&announced);
  for (int sig : kAnnouncedSignals) sigaddset(&announced, sig);
  sigprocmask(SIG_BLOCK, &announced, &old);
  e.breaks = hold.breaks;
  e.resized = hold.resized != 0;
  e.continued = hold.continued != 0;
  hold.breaks = 0;
  hold.resized = 0;
  hold.continued = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return e;
}

bool readTerminalSize(int fd, int& rows, int& columns) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  columns = ws.ws_col;
  return true;
}

}  // namespace korvane
