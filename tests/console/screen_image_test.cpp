#include "console/screen_image.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "support/console_fixture.h"
#include "support/failures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ScriptedConsole;

using Bytes = std::vector<std::uint8_t>;

Bytes image(std::uint8_t tag, std::uint16_t segment, std::uint16_t offset, std::uint16_t length,
            const Bytes& data) {
  Bytes b(kScreenImageHeaderBytes + data.size());
  b[0] = tag;
  const std::uint16_t words[] = {segment, offset, length};
  for (int i = 0; i < 3; ++i) {
    b[1 + 2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
    b[2 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  std::copy(data.begin(), data.end(), b.begin() + kScreenImageHeaderBytes);
  return b;
}

// Data bytes that differ from a blank screen everywhere and tell their index apart.
Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 'A' + (i / 2) % 26 : 0x10 + (i / 2) % 7);
  return b;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The screen memory of mode 0 as bytes, character then attribute for each cell.
Bytes memoryOf(const Screen& s) {
  Bytes b;
  for (int k = 0; k < kTextMemoryBytes / 2; ++k) {
    b.push_back(s.cells[k].ch);
    b.push_back(s.cells[k].attr);
  }
  return b;
}

Bytes blankMemory() {
  Bytes b;
  for (int k = 0; k < kTextMemoryBytes / 2; ++k) b.insert(b.end(), {' ', 7});
  return b;
}

std::string executableDirectory() {
  char buffer[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return fs::path(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path();
}

std::optional<Failure> loadFailure(Console& c, std::string_view name) {
  return test::failureOf([&] { loadScreenImage(c, name); });
}

// Each test runs in a fresh, empty current directory.
class ScreenImage : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-image-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    previous = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  std::optional<FailureCode> codeOf(std::string_view name) {
    const std::optional<Failure> f = loadFailure(t.console, name);
    if (!f) return std::nullopt;
    EXPECT_EQ(f->site, site::imageOpen) << name;
    return f->code;
  }

  fs::path dir, previous;
  ScriptedConsole t{"", 0};
};

TEST_F(ScreenImage, AFullPictureFillsTheScreenWhateverItsTagAndLeavesCursorAndColourAlone) {
  Console& c = t.console;
  c.screen.cursorRow = 7;
  c.screen.cursorCol = 33;
  c.colour = 12;
  const Bytes data = pattern(4000);
  writeFile("pic.bsv", image(0x00, 0xB800, 0, 4000, data));
  loadScreenImage(c, "pic.bsv");
  EXPECT_EQ(memoryOf(c.screen), data);
  EXPECT_EQ(c.screen.cursorRow, 7);
  EXPECT_EQ(c.screen.cursorCol, 33);
  EXPECT_EQ(c.colour, 12);
  EXPECT_EQ(c.screen.mode, 0);
  EXPECT_EQ(c.screen.rows, 25);
}

TEST_F(ScreenImage, AShortFileLeavesWhatWasReadThenIsABadFileMode) {
  Console& c = t.console;
  const Bytes data = pattern(4000);
  writeFile("short.bsv", image(0xFD, 0xB800, 0, 4000, Bytes(data.begin(), data.begin() + 2000)));
  const std::optional<Failure> f = loadFailure(c, "short.bsv");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->code, FailureCode::BadFileMode);
  EXPECT_EQ(f->site, site::imageData);
  Bytes want = blankMemory();
  std::copy(data.begin(), data.begin() + 2000, want.begin());  // 12 rows and a half
  EXPECT_EQ(memoryOf(c.screen), want);
  EXPECT_EQ(cellAt(c.screen, 13, 40).ch, data[2 * (12 * 80 + 39)]);
  EXPECT_EQ(cellAt(c.screen, 13, 41), (Cell{' ', 7}));
}

TEST_F(ScreenImage, AFileShorterThanItsHeaderIsABadFileModeAndLoadsNothing) {
  for (const Bytes& bytes : {Bytes{}, Bytes{0xFD, 0x00, 0xB8, 0, 0, 0xA0}}) {
    writeFile("stub.bsv", bytes);
    const std::optional<Failure> f = loadFailure(t.console, "stub.bsv");
    ASSERT_TRUE(f) << bytes.size();
    EXPECT_EQ(f->code, FailureCode::BadFileMode);
    EXPECT_EQ(f->site, site::imageHeader);
    EXPECT_EQ(memoryOf(t.console.screen), blankMemory());
  }
}

TEST_F(ScreenImage, TheLengthDecidesAndBytesAfterTheDataAreIgnored) {
  writeFile("none.bsv", image(0xFD, 0xB800, 0, 0, pattern(100)));
  loadScreenImage(t.console, "none.bsv");
  EXPECT_EQ(memoryOf(t.console.screen), blankMemory());

  writeFile("two.bsv", image(0xFD, 0xB800, 0, 2, Bytes{'Z', 0x1E, 'Q', 0x4F}));
  loadScreenImage(t.console, "two.bsv");
  EXPECT_EQ(cellAt(t.console.screen, 1, 1), (Cell{'Z', 0x1E}));
  EXPECT_EQ(cellAt(t.console.screen, 1, 2), (Cell{' ', 7}));
}

// Only bytes that land in the 4000 visible bytes of the text screen memory are written;
// the others are dropped without a failure.
TEST_F(ScreenImage, BytesOutsideTheVisibleTextScreenAreDropped) {
  struct Case {
    std::uint16_t segment, offset;
    Bytes data;
    int firstCell;  // the cell the first kept byte pair lands in, or -1 for none
    std::size_t skipped;  // leading data bytes that fall before the screen
  };
  const Case cases[] = {
      {0xB800, 3998, {'a', 0x21, 'b', 0x22}, 1999, 0},      // the tail runs past the screen
      {0xB000, 0x8000, {'c', 0x23}, 0, 0},                  // the same address, said otherwise
      {0xB7FF, 0x000E, {'x', 0x24, 'd', 0x25}, 0, 2},       // starts just before the screen
      {0xB800, 4000, {'e', 0x26}, -1, 0},                   // past the visible rows
      {0x0000, 0x0000, pattern(64), -1, 0},                 // nowhere near
      {0xFFFF, 0xFFFF, pattern(64), -1, 0},                 // beyond the first megabyte
  };
  for (const Case& k : cases) {
    ScriptedConsole fresh{"", 0};
    writeFile("dest.bsv", image(0xFD, k.segment, k.offset, static_cast<std::uint16_t>(k.data.size()), k.data));
    loadScreenImage(fresh.console, "dest.bsv");
    Bytes want = blankMemory();
    if (k.firstCell >= 0)
      want[2 * k.firstCell] = k.data[k.skipped], want[2 * k.firstCell + 1] = k.data[k.skipped + 1];
    EXPECT_EQ(memoryOf(fresh.console.screen), want) << std::hex << k.segment << ":" << k.offset;
  }
}

TEST_F(ScreenImage, InTheGraphicsModeThePictureLandsNowhere) {
  ScriptedConsole graphics{"", 12};
  const Screen before = graphics.console.screen;
  writeFile("pic.bsv", image(0xFD, 0xB800, 0, 4000, pattern(4000)));
  loadScreenImage(graphics.console, "pic.bsv");
  EXPECT_EQ(graphics.console.screen.cells, before.cells);
}

TEST_F(ScreenImage, MissingFilesAndDirectoriesAreToldApart) {
  writeFile("plain", {1, 2, 3});
  EXPECT_EQ(codeOf("absent.bsv"), FailureCode::FileNotFound);
  EXPECT_EQ(codeOf(""), FailureCode::FileNotFound);
  EXPECT_EQ(codeOf("./absent.bsv"), FailureCode::FileNotFound);
  EXPECT_EQ(codeOf("nodir/absent.bsv"), FailureCode::PathNotFound);
  EXPECT_EQ(codeOf("plain/absent.bsv"), FailureCode::PathNotFound);  // a file in the way
}

// Anything but a regular file exists but is no picture: refused before any read, and
// without waiting (a FIFO nobody writes to would block an open, and a read, for ever).
TEST_F(ScreenImage, AnythingButARegularFileIsAnAccessError) {
  struct Case {
    const char* kind;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a directory", [] { fs::create_directory("pic.bsv"); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("pic.bsv", 0600), 0); }},
      {"a device", [] { fs::create_symlink("/dev/zero", "pic.bsv"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    k.make();
    const std::optional<Failure> f = loadFailure(t.console, "pic.bsv");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->code, FailureCode::PathFileAccessError);
    EXPECT_EQ(f->context, ", loading the picture " + (dir / "pic.bsv").string() + ", which is " +
                                            k.kind + ", not a regular file");
    fs::remove("pic.bsv");
  }
}

// What is left for the line on standard error: the file, and for a missing one every
// place it was looked for.
TEST_F(ScreenImage, AFailureSaysWhichFileAndWhereItWasLookedFor) {
  const fs::path exeDir = executableDirectory();
  const std::optional<Failure> absent = loadFailure(t.console, "absent.bsv");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->code, FailureCode::FileNotFound);
  EXPECT_EQ(absent->context, ", loading the picture absent.bsv: not in " + (dir / "absent.bsv").string() +
                                          ", " + exeDir.string() + "/../share/korvane/absent.bsv and " +
                                          exeDir.string() + "/absent.bsv");
  writeFile("short.bsv", image(0xFD, 0xB800, 0, 4000, pattern(10)));
  const std::optional<Failure> cut = loadFailure(t.console, "short.bsv");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->context, ", loading the picture " + (dir / "short.bsv").string() +
                                          ", which holds 10 of the 4000 data bytes its header announces");
}

// Runs `action` in a child process that, when the test runs as root, has given up root
// for an unprivileged user, so that file permissions apply; returns the child's exit
// status.
int runUnprivileged(auto&& action) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(98);
    ::_exit(action());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(ScreenImage, AFileThatMayNotBeReadIsAnAccessError) {
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  writeFile("locked.bsv", image(0xFD, 0xB800, 0, 2, {'a', 7}));
  ::chmod("locked.bsv", 0);
  const int status = runUnprivileged([this] {
    const std::optional<Failure> f = loadFailure(t.console, "locked.bsv");
    return f ? static_cast<int>(f->code) : 0;
  });
  EXPECT_EQ(status, static_cast<int>(FailureCode::PathFileAccessError));
}

TEST_F(ScreenImage, AFileAnotherProcessHoldsAWriteLockOnIsPermissionDenied) {
  writeFile("held.bsv", image(0xFD, 0xB800, 0, 2, {'a', 7}));
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);  // so that the parent's close is the end of the pipe
    const int fd = ::open("held.bsv", O_RDWR);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char done;
    (void)!::read(release[0], &done, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(codeOf("held.bsv"), FailureCode::PermissionDenied);
  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  EXPECT_EQ(codeOf("held.bsv"), std::nullopt);  // free again once the lock is gone
}

TEST_F(ScreenImage, AnExclusiveFlockHeldElsewhereIsPermissionDenied) {
  writeFile("held.bsv", image(0xFD, 0xB800, 0, 2, {'a', 7}));
  const int other = ::open("held.bsv", O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(codeOf("held.bsv"), FailureCode::PermissionDenied);
  ::close(other);
  EXPECT_EQ(codeOf("held.bsv"), std::nullopt);
}


// A plain name not in the current directory is looked for in share/korvane beside the
// executable's bin directory, then beside the executable.
TEST_F(ScreenImage, APlainNameIsLookedForBesideTheExecutable) {
  const fs::path exeDir = executableDirectory();
  const fs::path share = exeDir / ".." / "share" / "korvane";
  fs::create_directories(share);
  const std::string name = "search-" + std::to_string(::getpid()) + ".bsv";
  auto load = [&](std::string_view n) {
    ScriptedConsole fresh{"", 0};
    const std::optional<Failure> f = loadFailure(fresh.console, n);
    return f ? '!' : static_cast<char>(cellAt(fresh.console.screen, 1, 1).ch);
  };

  writeFile(exeDir / name, image(0xFD, 0xB800, 0, 2, {'x', 7}));
  EXPECT_EQ(load(name), 'x');
  writeFile(share / name, image(0xFD, 0xB800, 0, 2, {'s', 7}));
  EXPECT_EQ(load(name), 's');
  writeFile(name, image(0xFD, 0xB800, 0, 2, {'c', 7}));
  EXPECT_EQ(load(name), 'c');
  fs::remove(name);
  EXPECT_EQ(load("./" + name), '!');  // a name with a directory part is taken as it stands

  fs::remove(exeDir / name);
  fs::remove(share / name);
  EXPECT_EQ(load(name), '!');
  std::error_code ignored;
  fs::remove(share, ignored);  // only when empty
  fs::remove(share.parent_path(), ignored);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ScreenImage, TheProgramsPicturesAreFullScreensThatLoad) {
  struct Picture {
    const char* file;
    int row;
    const char* text;
  };
  for (const Picture& p : {Picture{"korvaneb.bsv", 24, "Press any key to begin"},
                           Picture{"korvanee.bsv", 23, "Thank you for designing with KORVANE"}}) {
    const fs::path path = fs::path(KORVANE_BUILD_DIR) / p.file;
    const std::string bytes = readText(path);
    ASSERT_EQ(bytes.size(), 4007u) << p.file;
    EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7)) << p.file;
    ScriptedConsole fresh{"", 0};
    loadScreenImage(fresh.console, path.string());
    EXPECT_NE(test::rowText(fresh.console.screen, p.row).find(p.text), std::string::npos) << p.file;
  }
  ScriptedConsole closing{"", 0};
  loadScreenImage(closing.console, (fs::path(KORVANE_BUILD_DIR) / "korvanee.bsv").string());
  EXPECT_EQ(test::rowText(closing.console.screen, 25), "");  // the program blanks it anyway
}

// The picture tool stops with a message naming the place of the fault, and leaves no
// picture behind.
TEST_F(ScreenImage, ThePictureToolRefusesBrokenSources) {
  const std::string blankRow(80, ' '), codeRow(80, '.');
  std::string text, colours = "# a comment\n= . 07\n";
  for (int i = 0; i < 25; ++i) text += blankRow + "\n", colours += codeRow + "\n";
  const std::string tool = std::string(KORVANE_BUILD_DIR) + "/make_bsv";
  auto run = [&](const std::string& textLayer, const std::string& colourLayer) {
    std::ofstream("p.txt", std::ios::binary) << textLayer;
    std::ofstream("p.colours", std::ios::binary) << colourLayer;
    const int status = std::system((tool + " p.txt p.colours p.bsv 2>err.txt").c_str());
    return std::pair{status, readText("err.txt")};
  };
  ASSERT_EQ(run(text, colours).first, 0);
  EXPECT_EQ(readText("p.bsv").size(), 4007u);

  const std::string box = "\u2554";  // a code page 437 glyph takes one column
  struct Broken {
    std::string text, colours, message;
  };
  const Broken broken[] = {
      {text.substr(0, 81 * 24), colours, "p.txt: has 24 lines, not 25"},
      {box + text.substr(1), colours, ""},  // still 80 glyphs: fine
      {"x" + text, colours, "p.txt:1: has 81 glyphs, not 80"},
      {"\u2708" + text.substr(1), colours, "p.txt:1:1: glyph U+2708 is not in code page 437"},
      // An accented letter in a word is a letter; alone it is a dot read through Latin-1.
      {"caf\u00e9 \u00c7a" + text.substr(7), colours, ""},
      {"  \u00fa" + text.substr(3), colours, "p.txt:1:3: glyph U+00FA \u00fa stands alone, outside a word"},
      {blankRow + "\n" + blankRow.substr(1) + "\u00f9\n" + text.substr(162), colours, "p.txt:2:80: glyph U+00F9"},
      {text, colours.substr(0, colours.size() - 81), "has 24 rows of colour codes, not 25"},
      {text, colours + "Z" + codeRow.substr(1) + "\n", "has 26 rows of colour codes, not 25"},
      {text, colours.substr(0, colours.size() - 2) + "Q\n", "p.colours:27:80: code 'Q' has no colour"},
      {text, "= . 0\n" + colours.substr(colours.find('\n', 12) + 1), "p.colours:1: a colour line reads"},
  };
  for (const Broken& b : broken) {
    const auto [status, message] = run(b.text, b.colours);
    if (b.message.empty()) {
      EXPECT_EQ(status, 0) << message;
      continue;
    }
    EXPECT_NE(status, 0) << b.message;
    EXPECT_NE(message.find(b.message), std::string::npos) << message;
    EXPECT_FALSE(fs::exists("p.bsv")) << b.message;
  }
}

}  // namespace
}  // namespace korvane
