// The standard host on a real pseudo-terminal and on pipes, driven from a child
// process that shows every key it reads.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/terminal_control.h"
#include "platform/terminfo.h"
#include "pty_support.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::PtySession;
using test::VirtualTerminal;

// The terminal as the program's entry reads it in the environment the tests start the
// host in (C.UTF-8, TERM=xterm-256color, no COLORTERM or NO_COLOR).
TerminalEnvironment testEnvironment() {
  TerminalEnvironment env;
  env.charset = Charset::Utf8;
  env.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  env.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  if (env.outputIsTerminal) {
    env.backgroundColourErase = terminalHasBackgroundErase("xterm-256color");
    readTerminalSize(STDOUT_FILENO, env.rows, env.columns);
  }
  return env;
}

void put(Screen& s, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (col > kColumns) break;
    cellAt(s, row, col++) = Cell{static_cast<std::uint8_t>(c), attr};
  }
}

bool screenHolds(const VirtualTerminal& t, std::string_view text) {
  for (int row = 1; row <= t.rows; ++row)
    if (t.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

std::string describe(const Key& k) {
  switch (k.kind) {
    case KeyKind::Char: return "C" + std::to_string(k.code);
    case KeyKind::Special: return "S" + std::to_string(k.code);
    case KeyKind::Break: return "B";
  }
  return "?";
}

// Row 1 says the host is ready and whether it is interactive; row 2 lists the keys
// read so far. "q" ends with Host::finish, as does the end of the input.
int showKeys() {
  Host host = openStandardHost(testEnvironment());
  Screen s;
  s.mode = 12;
  s.rows = kGraphicsModeRows;
  s.cells.fill(blankCell(12));
  put(s, 1, 1, host.interactive ? "ready interactive" : "ready", 14);
  std::string log;
  std::deque<Key> keys;
  for (;;) {
    host.present(host.context, s);
    const bool more = host.readKeys(host.context, keys, true);
    for (; !keys.empty(); keys.pop_front()) {
      log += describe(keys.front()) + " ";
      put(s, 2, 1, log, 7);
      if (keys.front() == charKey('q')) {
        host.finish(host.context, s);
        return 0;
      }
    }
    if (!more) {
      put(s, 3, 1, "ended", 7);
      host.finish(host.context, s);
      return 3;
    }
  }
}

struct HostOnPty : ::testing::Test {
  PtySession pty{30, 80};
  void start() {
    pty.startFunction(showKeys);
    ASSERT_TRUE(pty.waitForRow(1, "ready interactive"));
  }
  void expectKeys(std::string_view bytes, std::string_view shown) {
    pty.send(bytes);
    EXPECT_TRUE(pty.waitForRow(2, shown, 3s)) << "row 2: " << pty.term.rowText(2);
  }
};

TEST_F(HostOnPty, KeysArriveDecodedInRawMode) {
  start();
  // Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O, Ctrl+Z arrive as characters, ENTER as 13.
  expectKeys("\x03\x13\x11\x16\x0f\x1a\r", "C3 C19 C17 C22 C15 C26 C13");
  expectKeys("\x1b[A\x1b[1;5D\xc3\xa9\x7f", "C3 C19 C17 C22 C15 C26 C13 S72 S115 C130 C8");
  expectKeys("q", "C3 C19 C17 C22 C15 C26 C13 S72 S115 C130 C8 C113");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 0);
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
  EXPECT_TRUE(pty.term.cursorVisible);
}

// In raw mode the frames go out as the renderer made them: no output translation turns
// a line feed into a carriage return and a line feed on the way.
TEST_F(HostOnPty, RawModeSendsTheFramesUntranslated) {
  ASSERT_NE(pty.before.c_oflag & OPOST, 0u);
  start();
  EXPECT_EQ(pty.settings().c_oflag & OPOST, 0u);
  EXPECT_EQ(pty.output.find("\r\r\n"), std::string::npos);
  EXPECT_NE(pty.output.find("\n\n\n"), std::string::npos);  // the first frame's line feeds, one byte each
  expectKeys("q", "C113");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
}

TEST_F(HostOnPty, ALoneEscIsTheEscKeyAfterAShortWait) {
  start();
  expectKeys("\x1b", "C27");
}

TEST_F(HostOnPty, SigintIsCtrlBreak) {
  start();
  kill(pty.pid, SIGINT);
  expectKeys("", "B");
  expectKeys("q", "B C113");
  EXPECT_TRUE(pty.waitForExit());
}

TEST_F(HostOnPty, TheSettingsComeBackAfterSigtermAndTheProcessEndsByIt) {
  start();
  EXPECT_FALSE(test::sameSettings(pty.settings(), pty.before));  // raw now
  kill(pty.pid, SIGTERM);
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFSIGNALED(pty.waitStatus) && WTERMSIG(pty.waitStatus) == SIGTERM);
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
  EXPECT_TRUE(pty.term.cursorVisible);
}

TEST_F(HostOnPty, AFatalSignalRestoresTooAndEndsTheProcessByIt) {
  start();
  kill(pty.pid, SIGSEGV);
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFSIGNALED(pty.waitStatus) && WTERMSIG(pty.waitStatus) == SIGSEGV);
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
}

TEST_F(HostOnPty, AStopRestoresTheTerminalAndAContinueTakesItBackAndRedraws) {
  pty.startJob(showKeys);
  ASSERT_TRUE(pty.waitForRow(1, "ready interactive"));
  kill(pty.pid, SIGTSTP);
  ASSERT_TRUE(pty.waitForStop());
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
  EXPECT_TRUE(pty.term.cursorVisible);
  pty.term.feed("\x1b[2J");  // the shell's output while stopped
  pty.continueInForeground();
  EXPECT_TRUE(pty.waitForRow(1, "ready interactive"));
  EXPECT_FALSE(test::sameSettings(pty.settings(), pty.before));
  expectKeys("\x03", "C3");  // raw again: Ctrl+C is a character
}

bool showsNotice(const VirtualTerminal& t) { return t.rowText(1).rfind("Korvane needs a", 0) == 0; }
bool showsView(const VirtualTerminal& t) { return t.rowText(t.rows).find("hidden") != std::string::npos; }
bool showsWhole(const VirtualTerminal& t) { return t.rowText(1) == "ready interactive" && !screenHolds(t, "hidden"); }

// A window resized while the program is stopped signals the shell that holds the
// terminal, not the program: the continue finds the new size and draws for it. Keys
// that waited behind a notice go on once the screen can be seen.
TEST(HostOnPtyStopped, AContinueDrawsForTheSizeTheWindowHasNow) {
  struct Case {
    int rows, columns;        // at the stop
    int rowsNow, columnsNow;  // at the continue
    bool (*shows)(const VirtualTerminal&);  // after the continue
  };
  const Case cases[] = {
      {30, 80, 24, 80, showsView},   {30, 80, 8, 30, showsNotice},  {24, 80, 30, 80, showsWhole},
      {8, 30, 30, 80, showsWhole},   {8, 30, 24, 60, showsView},    {24, 80, 24, 80, showsView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.columns << " to " << c.rowsNow << "x" << c.columnsNow);
    PtySession pty{30, 80};
    pty.startJob(showKeys);
    ASSERT_TRUE(pty.waitForRow(1, "ready interactive"));
    pty.resize(c.rows, c.columns);
    const bool noticeBefore = c.rows < 10 || c.columns < 40;
    if (noticeBefore) {
      ASSERT_TRUE(pty.waitFor(showsNotice));
      pty.send("a");  // waits behind the notice
    }
    ASSERT_TRUE(pty.waitForKeyWait());
    kill(pty.pid, SIGTSTP);
    ASSERT_TRUE(pty.waitForStop());
    pty.resize(c.rowsNow, c.columnsNow);
    pty.term.feed("\x1b[m\x1b[2J\x1b[Hshell$ fg");  // the shell's output while stopped
    pty.continueInForeground();
    EXPECT_TRUE(pty.waitFor(c.shows)) << pty.term.rowText(1) << " / " << pty.term.rowText(c.rowsNow);
    EXPECT_FALSE(screenHolds(pty.term, "shell$"));
    if (c.shows == showsNotice) continue;
    EXPECT_EQ(pty.term.rowText(1), "ready interactive");
    pty.send("b");
    EXPECT_TRUE(pty.waitForRow(2, noticeBefore ? "C97 C98" : "C98")) << pty.term.rowText(2);
  }
}

TEST_F(HostOnPty, AResizeRedrawsAndASmallTerminalShowsTheScreenThroughAView) {
  start();
  pty.resize(24, 80);
  EXPECT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return t.rowText(24).find("rows 24-30 hidden") != std::string::npos; }));
  EXPECT_EQ(pty.term.rowText(1), "ready interactive");
  pty.resize(32, 100);
  EXPECT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return t.rowText(24).empty(); }));
  EXPECT_EQ(pty.term.rowText(1), "ready interactive");
  expectKeys("a", "C97");
}

// Keys typed while the notice hides the screen, Ctrl+C and a SIGINT's break among them,
// wait in their order until the screen can be seen: "q" would end the program.
TEST_F(HostOnPty, KeysWaitWhileATooSmallTerminalShowsTheNotice) {
  start();
  pty.resize(8, 30);
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return t.rowText(1).rfind("Korvane needs a", 0) == 0; }));
  pty.send("a\x03");
  std::this_thread::sleep_for(100ms);
  kill(pty.pid, SIGINT);
  std::this_thread::sleep_for(100ms);
  pty.send("q");
  EXPECT_FALSE(pty.waitForExit(500ms)) << "a key reached the hidden screen";
  pty.resize(24, 80);
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 0);
  EXPECT_EQ(pty.term.rowText(2), "C97 C3 B C113");
}

TEST_F(HostOnPty, TheEndOfTheInputEndsTheKeyWait) {
  start();
  // The terminal hangs up: what is left to read gives end of file or EIO.
  pty.send("x");
  ASSERT_TRUE(pty.waitForRow(2, "C120"));
  close(pty.master);
  pty.master = -1;
  ASSERT_TRUE(pty.waitForExit());
  // SIGHUP on the hang-up ends the process by it; a process that ignores SIGHUP sees the
  // end of the input and finishes.
  EXPECT_TRUE((WIFSIGNALED(pty.waitStatus) && WTERMSIG(pty.waitStatus) == SIGHUP) ||
              (WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 3));
}

TEST_F(HostOnPty, WaitingForAKeyBlocksWithNoTimeLimit) {
  start();
  // Blocked in poll on the input with no timeout, the wait costs no CPU: nothing but a
  // key or a signal wakes the process (make bench measures the wait's cost over time).
  EXPECT_TRUE(pty.waitForKeyWait());
  expectKeys("a", "C97");
  EXPECT_TRUE(pty.waitForKeyWait());
}

// ---- Pipes -------------------------------------------------------------------------------

struct PipeRun {
  std::string output;
  int status = 0;
};

// Runs `child` with stdin reading `input` from a pipe and stdout a pipe.
PipeRun runOnPipes(const std::function<int()>& child, std::string_view input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    _exit(child());
  }
  close(in[0]);
  close(out[1]);
  [[maybe_unused]] ssize_t n = write(in[1], input.data(), input.size());
  close(in[1]);
  PipeRun run;
  char buffer[4096];
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

TEST(HostOnPipes, BytesAreKeysAndTheEndOfInputFinishesWithATranscript) {
  const PipeRun run = runOnPipes(showKeys, "ab\r\n\x1b[A\x82\x1b");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 3);
  EXPECT_EQ(run.output, "ready\nC97 C98 C13 S72 C130 C27\nended\n");
}

// A screen whose rows scroll off the top, as the console records them.
int scrollRows() {
  Host host = openStandardHost(testEnvironment());
  Screen s;
  s.cells.fill(blankCell(0));
  if (!host.keepDepartedRows || host.outputIsTerminal) return 1;
  s.keepDepartedRows = true;  // as the console takes it from the host
  host.present(host.context, s);
  for (int i = 1; i <= 3; ++i) {
    ScreenRow row;
    row.fill(blankCell(0));
    row[0] = Cell{static_cast<std::uint8_t>('0' + i), 7};
    s.departedRows.push_back(row);
  }
  s.departedRows.push_back(ScreenRow{});
  s.bellsPending = 1;
  host.present(host.context, s);
  put(s, 2, 3, "on screen \x01", 7);
  host.finish(host.context, s);
  return s.departedRows.empty() ? 0 : 2;
}

TEST(HostOnPipes, DepartedRowsThenTheScreenArePlainText) {
  const PipeRun run = runOnPipes(scrollRows, "");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(run.output, "1\n2\n3\n\n\n  on screen \xe2\x98\xba\n");
}

}  // namespace
}  // namespace korvane
