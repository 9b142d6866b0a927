// Whole-program timings in a pseudo-terminal: the CPU and wall time each typed key costs
// from its bytes to the frame that shows it (against a process that only echoes the
// keys), the CPU the program spends while it waits for keys, and the start-up time to
// the title frame against a process that only writes that frame. Run it from anywhere:
//   build-bench/bench/program_bench
//
// A frame is complete when the program has written something and gone back to sleep
// with nothing left unread: it sleeps only while it waits for keys, so by then every
// byte of the frame is written and all the CPU time for it is spent. The CPU time is
// the child's own process CPU clock (user and system, nanosecond resolution).
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/cp437_glyphs.h"
#include "platform/screen.h"
#include "pty_support.h"

namespace {

using namespace std::chrono_literals;
using korvane::test::PtySession;
using korvane::test::VirtualTerminal;
using Clock = std::chrono::steady_clock;

constexpr int kTerminalRows = 30;
constexpr int kTerminalColumns = 80;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

long long cpuNanoseconds(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

std::string procFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scheduler state letter ('R' running, 'S' sleeping, 'Z' ended, ...); '?' when the
// process is gone.
char processState(pid_t pid) {
  const std::string stat = procFile(pid, "stat");
  const auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

bool asleepOrGone(pid_t pid) {
  const char state = processState(pid);
  return state == 'S' || state == 'Z' || state == 'X' || state == '?';
}

// Voluntary and involuntary context switches so far: each wake-up from a wait is one.
long contextSwitches(pid_t pid) {
  const std::string status = procFile(pid, "status");
  long total = 0;
  for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
    const auto at = status.find(key);
    if (at != std::string::npos) total += std::stol(status.substr(at + std::char_traits<char>::length(key)));
  }
  return total;
}

struct Frame {
  double firstByteMs = -1;  // from `start` to the first byte read
  double completeMs = -1;   // from `start` to the last byte read
  std::size_t bytes = 0;
  double cpuMs = 0;         // the child's CPU time over the frame
};

bool readSome(PtySession& pty, std::string& into, Frame& f, Clock::time_point start, int timeoutMs) {
  pollfd p{pty.master, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buffer[16384];
  const ssize_t n = read(pty.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  const double at = millisecondsSince(start);
  if (f.firstByteMs < 0) f.firstByteMs = at;
  f.completeMs = at;
  f.bytes += static_cast<std::size_t>(n);
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads the frame the program writes after `start`, until it has gone back to sleep.
// The bytes go to the terminal emulator afterwards, outside the timed reads.
Frame readFrame(PtySession& pty, Clock::time_point start, long long cpuBefore) {
  Frame f;
  std::string bytes;
  const auto giveUp = start + 5s;
  while (Clock::now() < giveUp) {
    if (readSome(pty, bytes, f, start, 1)) continue;
    if (f.bytes > 0 && asleepOrGone(pty.pid)) {
      while (readSome(pty, bytes, f, start, 0)) {
      }
      break;
    }
  }
  f.cpuMs = static_cast<double>(cpuNanoseconds(pty.pid) - cpuBefore) / 1e6;
  pty.output += bytes;
  pty.term.feed(bytes);
  return f;
}

Frame pressKey(PtySession& pty, std::string_view key) {
  const long long cpuBefore = cpuNanoseconds(pty.pid);
  const auto sent = Clock::now();
  pty.send(key);
  return readFrame(pty, sent, cpuBefore);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

struct Samples {
  std::vector<double> cpu, firstByte, complete, bytes;
  void add(const Frame& f) {
    cpu.push_back(f.cpuMs);
    firstByte.push_back(f.firstByteMs);
    complete.push_back(f.completeMs);
    bytes.push_back(static_cast<double>(f.bytes));
  }
};

bool showsRowWith(const VirtualTerminal& t, std::string_view text) {
  for (int row = 1; row <= t.rows; ++row)
    if (t.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

// Starts the program and brings it to the aircraft-kind prompt.
bool startAtPrompt(PtySession& pty, const std::vector<std::string>& env) {
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, env);
  readFrame(pty, Clock::now(), 0);
  pressKey(pty, "x");
  return showsRowWith(pty.term, "Glider or Powered");
}

// ---- Typed keys ------------------------------------------------------------------------

constexpr int kRounds = 5;
constexpr int kLineLength = 40;  // a line that wraps onto the next row

struct TypedKeys {
  Samples typed, erased;
  int linesShown = 0;  // typed lines, then erased lines, seen on the screen as expected
};

// Types kRounds lines of kLineLength characters, each erased again by backspaces, into
// every session at once, key by key in turn, so that the load of a shared machine falls
// on all of them alike.
std::vector<TypedKeys> typeLines(std::vector<PtySession*> sessions) {
  std::vector<TypedKeys> k(sessions.size());
  auto press = [&](std::string_view key, bool typed) {
    for (std::size_t s = 0; s < sessions.size(); ++s) (typed ? k[s].typed : k[s].erased).add(pressKey(*sessions[s], key));
  };
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kLineLength; ++i) press(std::string(1, static_cast<char>('a' + i % 26)), true);
    for (std::size_t s = 0; s < sessions.size(); ++s)
      if (showsRowWith(sessions[s]->term, "? abcdefghijklmnopqrstuvwxy")) ++k[s].linesShown;
    for (int i = 0; i < kLineLength; ++i) press("\x7f", false);
    for (std::size_t s = 0; s < sessions.size(); ++s)
      if (showsRowWith(sessions[s]->term, "(G/P)? ") && !showsRowWith(sessions[s]->term, "? a")) ++k[s].linesShown;
  }
  return k;
}

// ---- System calls per key --------------------------------------------------------------
//
// Counted exactly by tracing the process (ptrace): a key's calls are those from the
// return of the wait that the key ends to the entry of the next wait for a key (that
// wait included). A wait for a key is a poll without a time limit.

struct Tracee {
  pid_t pid = -1;
  bool inCall = false;  // stopped at a call's entry, its exit still to come
  bool alive = true;
};

bool isWaitForKey(const user_regs_struct& regs) {
  const auto call = static_cast<long>(regs.orig_rax);
  if (call == SYS_poll) return static_cast<int>(regs.rdx) < 0;
  if (call == SYS_ppoll) return regs.r10 == 0;
  return false;
}

// Lets the process run to its next wait for a key; returns the calls it entered.
int runToWaitForKey(Tracee& t) {
  int calls = 0, signal = 0;
  while (t.alive) {
    if (ptrace(PTRACE_SYSCALL, t.pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) != 0) break;
    signal = 0;
    int status = 0;
    if (waitpid(t.pid, &status, 0) != t.pid || WIFEXITED(status) || WIFSIGNALED(status)) {
      t.alive = false;
      break;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
      continue;
    }
    t.inCall = !t.inCall;
    if (!t.inCall) continue;
    ++calls;
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, t.pid, nullptr, &regs);
    if (isWaitForKey(regs)) return calls;
  }
  return calls;
}

void drain(PtySession& pty) {
  pollfd p{pty.master, POLLIN, 0};
  char buffer[16384];
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(pty.master, buffer, sizeof buffer) > 0) {
  }
}

struct CallCounts {
  std::vector<double> typed, erased;
};

// Starts `path` traced, brings it to its first wait (and past the title with `titleKey`),
// then types the keys of typeLines one at a time and counts each key's calls.
CallCounts countCalls(const char* path, const std::vector<std::string>& env, bool titleKey) {
  PtySession pty(kTerminalRows, kTerminalColumns);
  pty.startFunction(
      [&]() {
        if (chdir(KORVANE_BUILD_DIR) != 0) return 126;
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 125;
        execl(path, path, static_cast<char*>(nullptr));
        return 127;
      },
      env);
  Tracee t{pty.pid};
  int status = 0;
  CallCounts counts;
  if (waitpid(t.pid, &status, 0) != t.pid || !WIFSTOPPED(status)) return counts;  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, t.pid, nullptr, reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
  runToWaitForKey(t);
  drain(pty);
  if (titleKey) {
    pty.send("x");
    runToWaitForKey(t);
    drain(pty);
  }
  for (int i = 0; i < kLineLength && t.alive; ++i) {
    pty.send(std::string(1, static_cast<char>('a' + i % 26)));
    counts.typed.push_back(runToWaitForKey(t));
    drain(pty);
  }
  for (int i = 0; i < kLineLength && t.alive; ++i) {
    pty.send("\x7f");
    counts.erased.push_back(runToWaitForKey(t));
    drain(pty);
  }
  kill(t.pid, SIGKILL);
  return counts;
}

double ratioOf(double a, double b) { return b > 0 ? a / b : 0; }

void printKeyRow(const char* name, const Samples& s, const std::vector<double>& calls, const Samples& floor,
                 const std::vector<double>& floorCalls) {
  std::printf("%-30s %5zu %9.1f %9.1f %11.1f %11.1f %6.0f %6.1f %8.2f %8.2f\n", name, s.cpu.size(), mean(s.cpu) * 1e3,
              median(s.cpu) * 1e3, median(s.firstByte) * 1e3, median(s.complete) * 1e3, median(s.bytes),
              mean(calls), ratioOf(median(s.cpu), median(floor.cpu)), ratioOf(mean(calls), mean(floorCalls)));
}

void measureTypedKeys() {
  PtySession standardPty(kTerminalRows, kTerminalColumns), trueColourPty(kTerminalRows, kTerminalColumns),
      echoPty(kTerminalRows, kTerminalColumns);
  bool ok = startAtPrompt(standardPty, {}) && startAtPrompt(trueColourPty, {"COLORTERM=truecolor"});
  // The floor the operating system sets: minimal_frame echoing each key's bytes back.
  echoPty.startProgram(MINIMAL_FRAME_BINARY, KORVANE_BUILD_DIR, {"MINIMAL_FRAME_ECHO=1"});
  readFrame(echoPty, Clock::now(), 0);
  const std::vector<TypedKeys> all = typeLines({&standardPty, &trueColourPty, &echoPty});
  const TypedKeys &standard = all[0], &trueColour = all[1], &echo = all[2];
  ok = ok && standard.linesShown == 2 * kRounds && trueColour.linesShown == 2 * kRounds;
  const CallCounts standardCalls = countCalls(KORVANE_BINARY, {}, true);
  const CallCounts trueColourCalls = countCalls(KORVANE_BINARY, {"COLORTERM=truecolor"}, true);
  const CallCounts echoCalls = countCalls(MINIMAL_FRAME_BINARY, {"MINIMAL_FRAME_ECHO=1"}, false);
  std::printf("\nTyped keys at the first prompt, one at a time: %d lines of %d characters, each erased by backspaces\n",
              kRounds, kLineLength);
  std::printf("%-30s %5s %9s %9s %11s %11s %6s %6s %8s %8s\n", "", "", "CPU us", "CPU us", "first byte", "frame done",
              "bytes", "calls", "CPU", "calls");
  std::printf("%-30s %5s %9s %9s %11s %11s %6s %6s %8s %8s\n", "key", "keys", "mean", "median", "us, median",
              "us, median", "median", "a key", "/ floor", "/ floor");
  printKeyRow("character, 16 colours", standard.typed, standardCalls.typed, echo.typed, echoCalls.typed);
  printKeyRow("backspace, 16 colours", standard.erased, standardCalls.erased, echo.erased, echoCalls.erased);
  printKeyRow("character, 24-bit colour", trueColour.typed, trueColourCalls.typed, echo.typed, echoCalls.typed);
  printKeyRow("backspace, 24-bit colour", trueColour.erased, trueColourCalls.erased, echo.erased, echoCalls.erased);
  printKeyRow("character, echo only (floor)", echo.typed, echoCalls.typed, echo.typed, echoCalls.typed);
  printKeyRow("backspace, echo only (floor)", echo.erased, echoCalls.erased, echo.erased, echoCalls.erased);
  std::printf("the screen showed every typed and every erased line: %s\n", ok ? "yes" : "NO");
  std::printf("calls: system calls a key, counted by tracing; / floor: against the echo-only process, same run\n");
}

// ---- Waiting -------------------------------------------------------------------------

struct Wait {
  double cpuMs = 0;
  long wakeUps = 0;
  std::size_t bytes = 0;
};

Wait waitFiveSeconds(PtySession& pty) {
  const long long cpuBefore = cpuNanoseconds(pty.pid);
  const long switchesBefore = contextSwitches(pty.pid);
  const auto start = Clock::now();
  const std::size_t bytesBefore = pty.output.size();
  while (millisecondsSince(start) < 5000) {
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (n > 0) pty.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return {static_cast<double>(cpuNanoseconds(pty.pid) - cpuBefore) / 1e6, contextSwitches(pty.pid) - switchesBefore,
          pty.output.size() - bytesBefore};
}

void measureWaiting() {
  Wait atTitle, atPrompt;
  {
    PtySession pty(kTerminalRows, kTerminalColumns);
    pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {});
    readFrame(pty, Clock::now(), 0);
    atTitle = waitFiveSeconds(pty);
  }
  {
    PtySession pty(kTerminalRows, kTerminalColumns);
    if (startAtPrompt(pty, {})) atPrompt = waitFiveSeconds(pty);
  }
  std::printf("\nWaiting 5 s for a key\n");
  std::printf("%-22s %10s %10s %14s\n", "where", "CPU ms", "wake-ups", "bytes written");
  std::printf("%-22s %10.3f %10ld %14zu\n", "title picture", atTitle.cpuMs, atTitle.wakeUps, atTitle.bytes);
  std::printf("%-22s %10.3f %10ld %14zu\n", "first prompt", atPrompt.cpuMs, atPrompt.wakeUps, atPrompt.bytes);
}

// ---- Start-up ------------------------------------------------------------------------

constexpr int kStartRuns = 41;

std::string titleCells() {
  std::ifstream in(KORVANE_BUILD_DIR "/korvaneb.bsv", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.size() >= 7 ? all.substr(7) : std::string();
}

// True when the terminal shows every glyph of the title picture.
bool showsTitle(const VirtualTerminal& t, const std::string& cells) {
  if (cells.size() < static_cast<std::size_t>(korvane::kTextMemoryBytes)) return false;
  for (int row = 1; row <= korvane::kTextModeRows; ++row)
    for (int col = 1; col <= korvane::kColumns; ++col) {
      const auto code = static_cast<std::uint8_t>(cells[static_cast<std::size_t>(((row - 1) * korvane::kColumns + col - 1) * 2)]);
      const char32_t want = korvane::cp437IsBlank(code) ? U' ' : korvane::cp437Glyph(code);
      const char32_t shown = t.glyph(row, col) == U'\u00a0' ? U' ' : t.glyph(row, col);
      if (shown != want) return false;
    }
  return true;
}

struct StartRuns {
  const char* name;
  const char* path;
  Samples samples;
  int titleShown = 0;
};

void startOnce(StartRuns& runs, const std::string& title) {
  PtySession pty(kTerminalRows, kTerminalColumns);
  const auto start = Clock::now();
  pty.startProgram(runs.path, KORVANE_BUILD_DIR, {});
  runs.samples.add(readFrame(pty, start, 0));
  if (showsTitle(pty.term, title)) ++runs.titleShown;
}

void measureStartUp() {
  const std::string title = titleCells();
  StartRuns programs[] = {{"korvane", KORVANE_BINARY, {}}, {"minimal_frame", MINIMAL_FRAME_BINARY, {}}};
  for (int run = 0; run < kStartRuns; ++run)
    for (StartRuns& p : programs) startOnce(p, title);
  std::printf("\nStart-up to the title frame (process start = fork; median of %d runs, 16 colours)\n", kStartRuns);
  std::printf("%-22s %14s %18s %10s %8s %12s\n", "program", "first byte ms", "frame complete ms", "CPU ms", "bytes",
              "title shown");
  for (const StartRuns& p : programs)
    std::printf("%-22s %14.2f %18.2f %10.2f %8.0f %9d/%d\n", p.name, median(p.samples.firstByte),
                median(p.samples.complete), median(p.samples.cpu), median(p.samples.bytes), p.titleShown, kStartRuns);
}

}  // namespace

int main() {
  measureTypedKeys();
  measureWaiting();
  measureStartUp();
  return 0;
}
