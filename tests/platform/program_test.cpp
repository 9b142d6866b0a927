// The built program in a pseudo-terminal under a terminal emulator, and on pipes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "platform/cp437.h"
#include "platform/renderer.h"
#include "pty_support.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::PtySession;
using test::VirtualTerminal;

constexpr const char* kFirstQuestion = "Are you designing a Glider or Powered aircraft (G/P)? ";
constexpr const char* kRepeatQuestion = "Perform another Calculation (y/n)? ";

bool isPalette(const VTermColor& c) { return !VTERM_COLOR_IS_DEFAULT_BG(&c) && !VTERM_COLOR_IS_DEFAULT_FG(&c); }

// Mode 0's area is 25 rows of the display's own colours; below it the terminal's.
bool showsTextMode(const VirtualTerminal& t) {
  return isPalette(t.cell(1, 1).bg) && isPalette(t.cell(25, 80).bg) && !isPalette(t.cell(26, 1).bg);
}

bool showsGraphicsMode(const VirtualTerminal& t) { return isPalette(t.cell(30, 80).bg); }

bool screenHolds(const VirtualTerminal& t, std::string_view text) {
  for (int row = 1; row <= t.rows; ++row)
    if (t.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

// The start of a row; the prompts are plain ASCII, so up to them bytes are columns.
std::string firstColumns(const VirtualTerminal& t, int row, std::size_t columns) {
  return t.rowText(row).substr(0, columns);
}

// The terminal shows rows 1 to `rows` of a screen-image file's text screen: each cell's
// glyph and colours (24-bit), a blank's background only.
void expectPicture(const VirtualTerminal& t, const std::string& name, int rows) {
  std::ifstream file(std::string(KORVANE_BUILD_DIR) + "/" + name, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(image.size(), 7u + 4000u) << name;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::size_t at = 7 + static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2);
      const auto ch = static_cast<std::uint8_t>(image[at]);
      const auto attr = static_cast<std::uint8_t>(image[at + 1]);
      SCOPED_TRACE(::testing::Message() << name << " row " << row << " column " << col);
      const VTermScreenCell cell = t.cell(row, col);
      const Rgb bg = paletteRgb((attr >> 4) & 7), fg = paletteRgb(attr & 15);
      ASSERT_EQ(t.glyph(row, col), cp437Glyph(ch));
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.bg) && cell.bg.rgb.red == bg.r && cell.bg.rgb.green == bg.g &&
                  cell.bg.rgb.blue == bg.b);
      if (cp437IsBlank(ch)) continue;
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.fg) && cell.fg.rgb.red == fg.r && cell.fg.rgb.green == fg.g &&
                  cell.fg.rgb.blue == fg.b);
      ASSERT_EQ(cell.attrs.blink != 0, (attr & 0x80) != 0);
    }
  }
}

struct ProgramOnPty : ::testing::Test {
  PtySession pty{30, 80};

  void start(const char* colorterm = "COLORTERM=truecolor") {
    pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {colorterm});
    ASSERT_TRUE(pty.waitFor(showsTextMode)) << "the title picture's frame is not drawn";
  }
  void toFirstQuestion() {
    pty.send("x");
    ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return firstColumns(t, 1, 54) == kFirstQuestion; }))
        << "row 1: " << pty.term.rowText(1);
  }
  // ENTER at every prompt until the repeat question shows. Once the frame has begun, the
  // next key wait comes after the whole of it.
  void enterThroughAPass() {
    for (int i = 0; i < 20 && !screenHolds(pty.term, kRepeatQuestion); ++i) {
      const std::size_t before = pty.output.size();
      pty.send("\r");
      pty.waitFor([&](const VirtualTerminal&) { return pty.output.size() > before; }, 3s);
      pty.waitForKeyWait();
    }
    ASSERT_TRUE(screenHolds(pty.term, kRepeatQuestion));
  }
};

TEST_F(ProgramOnPty, TheTitleThenAfterAKeyTheFirstQuestionInModeTwelve) {
  start();
  ASSERT_TRUE(pty.waitForKeyWait());  // the whole frame is drawn
  expectPicture(pty.term, "korvaneb.bsv", 25);
  EXPECT_FALSE(pty.term.cursorVisible);
  toFirstQuestion();
  EXPECT_TRUE(showsGraphicsMode(pty.term));
  // The line-entry cursor: a full block in colour 7 where the answer goes.
  EXPECT_EQ(pty.term.glyph(1, 55), U'\u2588');
  const VTermScreenCell cursor = pty.term.cell(1, 55);
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&cursor.fg) && cursor.fg.rgb.red == 170 && cursor.fg.rgb.green == 170);
  EXPECT_FALSE(pty.term.cursorVisible);
  EXPECT_FALSE(pty.term.altScreen);
}

TEST_F(ProgramOnPty, ANormalEndPutsTheTerminalBackAsItWas) {
  start();
  toFirstQuestion();
  enterThroughAPass();
  pty.send("n\r");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 0) << pty.waitStatus;
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
  EXPECT_TRUE(pty.term.cursorVisible);
  EXPECT_EQ(pty.term.cursorRow(), 1);
  EXPECT_EQ(pty.term.cursorCol(), 1);
  // The closing picture stays on the screen but for its row 25; nothing below it.
  expectPicture(pty.term, "korvanee.bsv", 24);
  for (int row = 25; row <= 30; ++row) EXPECT_EQ(pty.term.rowText(row), "");
  // The closing picture stays on the main screen, in the terminal's own colours after it.
  EXPECT_FALSE(pty.term.altScreen);
  EXPECT_EQ(pty.output.find("\x1b[?1049"), std::string::npos);
}

// The signals that end the program: each puts the terminal back as it was found
// (modes, cursor shown, colours reset) and then ends the process by that signal.
struct ProgramEndedBySignal : ProgramOnPty, ::testing::WithParamInterface<int> {};

TEST_P(ProgramEndedBySignal, AtAPromptPutsTheTerminalBackAndEndsByIt) {
  const int signal = GetParam();
  start("COLORTERM");  // the 16 standard colours
  toFirstQuestion();
  EXPECT_FALSE(test::sameSettings(pty.settings(), pty.before));  // raw now
  EXPECT_FALSE(pty.term.penIsDefault());                            // colour 7 on 0
  kill(pty.pid, signal);
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFSIGNALED(pty.waitStatus) && WTERMSIG(pty.waitStatus) == signal) << pty.waitStatus;
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
  EXPECT_TRUE(pty.term.cursorVisible);
  EXPECT_TRUE(pty.term.penIsDefault());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndedBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& each) { return std::string(sigabbrev_np(each.param)); });

TEST_F(ProgramOnPty, SigintAtAPromptIsCtrlBreak) {
  start();
  toFirstQuestion();
  pty.send("gl");
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return t.glyph(1, 56) == U'l'; }));
  kill(pty.pid, SIGINT);
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return screenHolds(t, "Hit any key to return to system"); }));
  EXPECT_EQ(firstColumns(pty.term, 1, 64), std::string(kFirstQuestion) + "gl*Break*");
  // Keys typed during the short pause before the wait are discarded; one typed once the
  // program waits for it ends the run.
  ASSERT_TRUE(pty.waitForKeyWait());
  pty.send(" ");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
}

// ---- Pipes -------------------------------------------------------------------------------

TEST(ProgramOnPipes, StandardOutputNotATerminalGivesAPlainTranscript) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    if (chdir(KORVANE_BUILD_DIR) != 0) _exit(126);
    execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // The title key, a glider pass on the defaults (CR LF line ends work as well), no
  // table, no further calculation.
  const std::string keys = "xg\r\n" + std::string(9, '\n') + "n\n" + "n\n";
  ASSERT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(in[1]);
  std::string transcript;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) transcript.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << transcript;
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
  // The title picture left the screen first, then the dialogue.
  const std::size_t question = transcript.find("\nAre you designing a Glider or Powered aircraft (G/P)? g\n");
  EXPECT_NE(question, std::string::npos) << transcript;
  EXPECT_NE(transcript.substr(0, question).find_first_not_of('\n'), std::string::npos) << "no title picture";
  EXPECT_NE(transcript.find("\nPerform another Calculation (y/n)? n\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Wing Area,S= "), std::string::npos);
  EXPECT_EQ(transcript.find(" \n"), std::string::npos) << "a line with a trailing blank";
}

}  // namespace
}  // namespace korvane
