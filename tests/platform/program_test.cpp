// The built program in a pseudo-terminal under a terminal emulator, and on pipes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "base/utf8.h"
#include "platform/cp437.h"
#include "support/cp437_glyphs.h"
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

// The terminal's rows 1 to `rows` show a screen-image file's text screen from its row
// `top`: each cell's glyph (in UTF-8, or its ASCII stand-in) and colours (24-bit), a
// blank's background only.
void expectPicture(const VirtualTerminal& t, const std::string& name, int rows, Charset charset = Charset::Utf8,
                   int top = 1) {
  std::ifstream file(std::string(KORVANE_BUILD_DIR) + "/" + name, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(image.size(), 7u + 4000u) << name;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::size_t at = 7 + static_cast<std::size_t>(((row + top - 2) * 80 + (col - 1)) * 2);
      const auto ch = static_cast<std::uint8_t>(image[at]);
      const auto attr = static_cast<std::uint8_t>(image[at + 1]);
      SCOPED_TRACE(::testing::Message() << name << " row " << row + top - 1 << " column " << col);
      const VTermScreenCell cell = t.cell(row, col);
      const Rgb bg = paletteRgb((attr >> 4) & 7), fg = paletteRgb(attr & 15);
      ASSERT_EQ(t.glyph(row, col), charset == Charset::Ascii ? char32_t(cp437AsciiStandIn(ch)) : cp437Glyph(ch));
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
  PtySession pty;

  explicit ProgramOnPty(int rows = 30, int columns = 80) : pty(rows, columns) {}

  void start(const char* colorterm = "COLORTERM=truecolor", std::vector<std::string> env = {},
             const std::function<bool(const VirtualTerminal&)>& drawn = showsTextMode) {
    env.emplace_back(colorterm);
    pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, env);
    ASSERT_TRUE(pty.waitFor(drawn)) << "the title picture's frame is not drawn";
  }
  void toFirstQuestion() {
    pty.send("x");
    ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return firstColumns(t, 1, 54) == kFirstQuestion; }))
        << "row 1: " << pty.term.rowText(1);
  }
  // ENTER at every prompt until the repeat question (or a failure's key wait) shows.
  void enterThroughAPassOrFailure() {
    for (int i = 0; i < 20 && !screenHolds(pty.term, kRepeatQuestion) &&
                    !screenHolds(pty.term, "Hit any key to return to system");
         ++i) {
      const std::size_t before = pty.output.size();
      pty.send("\r");
      pty.waitFor([&](const VirtualTerminal&) { return pty.output.size() > before; }, 3s);
      pty.waitForKeyWait();
    }
  }
  // ENTER at every prompt until the repeat question shows; `check` runs at each prompt.
  // Once the frame has begun, the next key wait comes after the whole of it.
  void enterThroughAPass(const std::function<void()>& check = [] {}) {
    for (int i = 0; i < 20 && !screenHolds(pty.term, kRepeatQuestion); ++i) {
      const std::size_t before = pty.output.size();
      pty.send("\r");
      pty.waitFor([&](const VirtualTerminal&) { return pty.output.size() > before; }, 3s);
      pty.waitForKeyWait();
      check();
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
  EXPECT_TRUE(pty.waitFor(showsGraphicsMode, 2s));  // row 30 comes last in the frame
  // The line-entry cursor: a full block in colour 7 where the answer goes.
  EXPECT_EQ(pty.term.glyph(1, 55), U'\u2588');
  const VTermScreenCell cursor = pty.term.cell(1, 55);
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&cursor.fg) && cursor.fg.rgb.red == 170 && cursor.fg.rgb.green == 170);
  EXPECT_FALSE(pty.term.cursorVisible);
  EXPECT_FALSE(pty.term.altScreen);
}

// The row below the last of rows 1 to 24 of a picture that shows anything.
int rowBelowPicture(const std::string& name) {
  std::ifstream file(std::string(KORVANE_BUILD_DIR) + "/" + name, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int last = 0;
  for (std::size_t cell = 0; cell < 24 * 80 && 8 + 2 * cell < image.size(); ++cell) {
    const auto ch = static_cast<std::uint8_t>(image[7 + 2 * cell]);
    const auto attr = static_cast<std::uint8_t>(image[8 + 2 * cell]);
    if (!cp437IsBlank(ch) || (attr & 0x70) != 0) last = static_cast<int>(cell / 80) + 1;
  }
  return last + 1;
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
  // Handed back at column 1 below the closing picture, so the shell goes on under it.
  const int below = rowBelowPicture("korvanee.bsv");
  EXPECT_GT(below, 1);
  EXPECT_EQ(pty.term.cursorRow(), below);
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

std::string signalName(int signal) {
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal > SIGRTMIN && signal < SIGRTMAX) return "RTMIN_" + std::to_string(signal - SIGRTMIN);
  return sigabbrev_np(signal);
}

// Every kind of signal whose default action ends the process (terminate or core).
INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndedBySignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGTRAP, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                                           SIGSTKFLT, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGRTMIN, SIGRTMIN + 7,
                                           SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& each) { return signalName(each.param); });

// The keys on the terminal and the output into a pipe that nobody reads any more
// (`korvane | head -n 1`): the write raises SIGPIPE, which puts the terminal back and
// ends the process quietly, by that signal.
TEST(ProgramOnPtyAndPipe, ABrokenOutputPipeEndsByItWithTheTerminalPutBack) {
  PtySession pty{30, 80};
  pty.startFunction([] {
    int out[2];
    if (pipe(out) != 0 || chdir(KORVANE_BUILD_DIR) != 0) return 126;
    dup2(out[1], STDOUT_FILENO);
    close(out[0]), close(out[1]);
    execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_TRUE(pty.waitFor([&](const VirtualTerminal&) { return !test::sameSettings(pty.settings(), pty.before); }))
      << "raw mode is not taken";
  pty.send("x");  // the title leaves the screen: the first write into the pipe
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFSIGNALED(pty.waitStatus) && WTERMSIG(pty.waitStatus) == SIGPIPE) << pty.waitStatus;
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before)) << test::describe(pty.settings());
  EXPECT_EQ(pty.output, "");
}

// How the program is started: a terminal it cannot use, a closed standard input.
TEST(ProgramOnPtyStarted, WithTermDumbItRefusesWithOneLineAndStatusTwo) {
  PtySession pty{30, 80};
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {"TERM=dumb"});
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 2) << pty.waitStatus;
  EXPECT_EQ(pty.output.rfind("korvane: this terminal (TERM=dumb) cannot place the cursor;", 0), 0u) << pty.output;
  EXPECT_EQ(pty.output.find('\x1b'), std::string::npos);
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
}

// With one descriptor left above 0, 1 and 2 the wake-up pipe cannot be made (the
// loader needs only one at a time).
TEST(ProgramOnPtyStarted, ATerminalThatCannotBeSetUpIsSaidAndEndsWithStatusTwo) {
  PtySession pty{30, 80};
  pty.startFunction([] {
    if (chdir(KORVANE_BUILD_DIR) != 0) return 126;
    for (int fd = 3; fd < 1024; ++fd) close(fd);  // whatever the test runner left open
    const rlimit four{4, 4};
    setrlimit(RLIMIT_NOFILE, &four);
    execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 2) << pty.waitStatus;
  EXPECT_EQ(pty.output, "korvane: cannot set up the terminal: Too many open files\r\n");
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
}

TEST(ProgramOnPtyStarted, WithStandardInputClosedTheInputHasEnded) {
  PtySession pty{30, 80};
  pty.startFunction([] {
    if (chdir(KORVANE_BUILD_DIR) != 0) return 126;
    close(STDIN_FILENO);
    execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
    return 127;
  });
  // The title, then the end of the input at its key wait: a break.
  ASSERT_TRUE(pty.waitForExit(5s)) << "the program waits on its own wake-up pipe";
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 130) << pty.waitStatus;
  EXPECT_TRUE(screenHolds(pty.term, "*Break*"));
  EXPECT_TRUE(pty.term.cursorVisible);
}

// A failure: the screen keeps the report line; after the terminal is put back one line
// on standard error says what was computed from which figures.
TEST_F(ProgramOnPty, AFailureIsExplainedOnStandardErrorAfterTheEnd) {
  start();
  toFirstQuestion();
  // A glider with a negative weight: the square root of W/BE fails at Vmins.
  pty.send("g\r\r\r\r-700\r");
  enterThroughAPassOrFailure();
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return screenHolds(t, "Hit any key to return to system"); }));
  EXPECT_TRUE(screenHolds(pty.term, "Illegal function call in module KORVANE1 at address 0021:000F"));
  ASSERT_TRUE(pty.waitForKeyWait());  // after the pause, which discards keys
  pty.send(" ");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 1) << pty.waitStatus;
  const std::string line =
      "korvane: Illegal function call in module KORVANE1 at address 0021:000F, computing the speed of minimum "
      "sink, Vmins, from W = -700, B = 41.5, E = 1.2, Vmax = 52, BHP = 1";
  const std::size_t at = pty.output.rfind("korvane: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(pty.output.substr(at), line + "\r\n");
  EXPECT_TRUE(test::sameSettings(pty.settings(), pty.before));
}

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

// ---- Small terminals ----------------------------------------------------------------------

// The row of the terminal that holds the mode-12 entry cursor (a full block), or 0.
int entryCursorRow(const VirtualTerminal& t) {
  for (int row = 1; row <= t.rows; ++row)
    for (int col = 1; col <= t.columns; ++col)
      if (t.glyph(row, col) == U'\u2588') return row;
  return 0;
}

bool rowIsReversed(const VirtualTerminal& t, int row) {
  for (int col = 1; col <= t.columns; ++col)
    if (!t.cell(row, col).attrs.reverse) return false;
  return true;
}

struct ProgramOn80x24 : ProgramOnPty {
  ProgramOn80x24() : ProgramOnPty(24, 80) {}
};

TEST_F(ProgramOn80x24, TheDialogueIsShownThroughAViewThatFollowsTheCursorAndEnlargingShowsAll) {
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {"COLORTERM=truecolor"});
  // The title wait shows the rows down to the picture's key prompt on its row 24.
  const std::string titleMark = " \u2191 row 1, \u2193 row 25 hidden: make the window 80x25 to see the whole screen";
  ASSERT_TRUE(pty.waitForRow(24, titleMark)) << pty.term.rowText(24);
  ASSERT_TRUE(pty.waitForKeyWait());  // the whole frame is drawn
  expectPicture(pty.term, "korvaneb.bsv", 23, Charset::Utf8, 2);
  EXPECT_NE(pty.term.rowText(23).find("Press any key to begin"), std::string::npos);
  EXPECT_TRUE(rowIsReversed(pty.term, 24));
  toFirstQuestion();
  pty.send("p");
  // At every prompt the row being typed on is in view, above the mark.
  enterThroughAPass([&] {
    const int row = entryCursorRow(pty.term);
    EXPECT_TRUE(row >= 1 && row <= 23) << "the entry cursor is not in view";
    EXPECT_TRUE(rowIsReversed(pty.term, 24)) << pty.term.rowText(24);
  });
  // The repeat question on screen row 29 is the last row of the view.
  EXPECT_EQ(firstColumns(pty.term, 23, 35), kRepeatQuestion);
  EXPECT_EQ(pty.term.rowText(24), " \u2191 rows 1-6, \u2193 row 30 hidden: make the window 80x30 to see the whole screen");
  pty.resize(30, 80);
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return firstColumns(t, 29, 35) == kRepeatQuestion; }));
  EXPECT_TRUE(pty.waitFor(showsGraphicsMode, 2s));
  EXPECT_FALSE(pty.term.cell(24, 1).attrs.reverse);
  EXPECT_TRUE(screenHolds(pty.term, "OUTPUT PARAMETERS"));
  pty.send("n\r");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 0);
}

struct ProgramOnATinyTerminal : ProgramOnPty {
  ProgramOnATinyTerminal() : ProgramOnPty(8, 30) {}
};

// The whole dialogue typed while the notice hides the screen waits: had the keys gone
// to the hidden prompts, the program would have ended.
TEST_F(ProgramOnATinyTerminal, ShowsTheNoticeAndKeysWaitUntilTheScreenCanBeSeen) {
  pty.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {"COLORTERM=truecolor"});
  ASSERT_TRUE(pty.waitFor([](const VirtualTerminal& t) { return t.rowText(1).rfind("Korvane needs a", 0) == 0; }));
  for (int row = 1; row <= 8; ++row) EXPECT_LE(pty.term.rowText(row).size(), 30u);
  pty.send("xg\r" + std::string(9, '\r') + "\rn\r");
  EXPECT_FALSE(pty.waitForExit(700ms)) << "keys reached the hidden screen";
  pty.resize(30, 80);
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_TRUE(WIFEXITED(pty.waitStatus) && WEXITSTATUS(pty.waitStatus) == 0);
  expectPicture(pty.term, "korvanee.bsv", 24);
}

// ---- Locales and NO_COLOR ------------------------------------------------------------------

TEST_F(ProgramOnPty, InTheCLocaleNothingButAsciiIsSentAndTheGlyphsAreStandIns) {
  start("COLORTERM=truecolor", {"LC_ALL=C"});
  ASSERT_TRUE(pty.waitForKeyWait());  // the whole frame is drawn
  expectPicture(pty.term, "korvaneb.bsv", 25, Charset::Ascii);
  toFirstQuestion();
  EXPECT_EQ(pty.term.glyph(1, 55), U'#');  // the entry cursor's full block
  enterThroughAPass();
  pty.send("n\r");
  ASSERT_TRUE(pty.waitForExit());
  expectPicture(pty.term, "korvanee.bsv", 24, Charset::Ascii);
  const auto high = std::find_if(pty.output.begin(), pty.output.end(), [](char c) { return (c & 0x80) != 0; });
  EXPECT_EQ(high, pty.output.end()) << "a byte of 0x80 or above at " << (high - pty.output.begin());
}

// Whether `bytes` hold a glyph in UTF-8: the box lines, blocks and braille cells are
// three bytes each there, and no single-byte character set sends such a run.
bool holdsUtf8Glyph(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Decoded d = decodeUtf8(std::string_view(bytes).substr(i));
    if (d.kind == Utf8Decoded::Kind::Whole && d.length == 3) return true;
    i += std::max<std::size_t>(d.length, 1);
  }
  return false;
}

// The dialogue and the study commands are given one reading of the terminal: in a
// locale the machine lacks, named for Latin-1, neither sends UTF-8 (the dialogue's
// glyphs in Latin-1 or stand-ins, the chart in ASCII); in C.UTF-8 both do.
TEST(FrontEnds, TheDialogueAndThePlotCommandTakeTheLocaleAlike) {
  const std::pair<const char*, bool> locales[] = {{"LANG=de_DE.ISO-8859-1", false}, {"LANG=C.UTF-8", true}};
  for (const auto& [locale, utf8] : locales) {
    PtySession dialogue(30, 80);
    dialogue.startProgram(KORVANE_BINARY, KORVANE_BUILD_DIR, {"COLORTERM=truecolor", locale});
    ASSERT_TRUE(dialogue.waitForKeyWait()) << locale;
    PtySession plot(30, 80);
    plot.startFunction(
        [] {
          execl(KORVANE_BINARY, KORVANE_BINARY, "plot", "--terminal", static_cast<char*>(nullptr));
          return 127;
        },
        {locale});
    ASSERT_TRUE(plot.waitForExit()) << locale;
    EXPECT_TRUE(WIFEXITED(plot.waitStatus) && WEXITSTATUS(plot.waitStatus) == 0) << locale;
    EXPECT_EQ(holdsUtf8Glyph(dialogue.output), utf8) << locale;
    EXPECT_EQ(holdsUtf8Glyph(plot.output), utf8) << locale;
  }
}

TEST_F(ProgramOnPty, NoColorSendsNoColoursAndShowsTheValuesAndHeadersBold) {
  start("COLORTERM=truecolor", {"NO_COLOR=1"}, [](const VirtualTerminal& t) { return !t.rowText(25).empty(); });
  toFirstQuestion();
  enterThroughAPass();
  for (int p : test::sgrParameters(pty.output)) ASSERT_FALSE(test::isColourParameter(p)) << p;
  int row = 1;
  while (row <= 30 && pty.term.rowText(row).rfind("Wing Area,S= ", 0) != 0) ++row;
  ASSERT_LE(row, 30);
  EXPECT_FALSE(pty.term.cell(row, 1).attrs.bold);   // label, colour 7
  EXPECT_TRUE(pty.term.cell(row, 14).attrs.bold);   // value, colour 14
  EXPECT_TRUE(screenHolds(pty.term, "OUTPUT PARAMETERS"));
  pty.send("n\r");
  ASSERT_TRUE(pty.waitForExit());
  for (int p : test::sgrParameters(pty.output)) ASSERT_FALSE(test::isColourParameter(p)) << p;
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
