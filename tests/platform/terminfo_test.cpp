#include "platform/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvane {
namespace {

// A compiled entry: the header, the names, then `booleans` flags with `bce` at its place.
std::string entry(int magic, int booleans, bool bce, const std::string& names = "test|a test terminal") {
  std::string e;
  auto put16 = [&](int v) {
    e += static_cast<char>(v & 0xff);
    e += static_cast<char>((v >> 8) & 0xff);
  };
  put16(magic);
  put16(static_cast<int>(names.size() + 1));
  put16(booleans);
  put16(0);
  put16(0);
  put16(0);
  e += names;
  e += '\0';
  for (int i = 0; i < booleans; ++i) e += static_cast<char>(i == 28 && bce ? 1 : 0);
  return e;
}

TEST(Terminfo, TheBceFlagIsReadFromBothFormats) {
  EXPECT_EQ(terminfoBackgroundErase(entry(0432, 38, true)), true);
  EXPECT_EQ(terminfoBackgroundErase(entry(01036, 38, true)), true);
  EXPECT_EQ(terminfoBackgroundErase(entry(0432, 38, false)), false);
  // An entry whose booleans end before bce does not have it.
  EXPECT_EQ(terminfoBackgroundErase(entry(0432, 20, false)), false);
  // Not an entry: wrong magic, cut short in the header or in the booleans.
  EXPECT_EQ(terminfoBackgroundErase(entry(0433, 38, true)), std::nullopt);
  EXPECT_EQ(terminfoBackgroundErase(entry(0432, 38, true).substr(0, 10)), std::nullopt);
  EXPECT_EQ(terminfoBackgroundErase(entry(0432, 38, true).substr(0, 40)), std::nullopt);
}

// The entry for TERM is found where TERMINFO says; a name without a readable entry is
// judged by its family; a name that could leave the folders is never looked up.
TEST(Terminfo, TheTerminalsEntryDecidesAndItsNameOnlyWithoutOne) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korvane-terminfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "k");
  std::filesystem::create_directories(dir / "x");
  std::ofstream(dir / "k" / "korvane-bce", std::ios::binary) << entry(0432, 38, true);
  std::ofstream(dir / "x" / "xterm-korvane-nobce", std::ios::binary) << entry(0432, 38, false);
  setenv("TERMINFO", dir.c_str(), 1);
  EXPECT_TRUE(terminalHasBackgroundErase("korvane-bce"));
  EXPECT_FALSE(terminalHasBackgroundErase("xterm-korvane-nobce"));  // the entry wins over the name
  EXPECT_TRUE(terminalHasBackgroundErase("xterm-korvane-missing"));
  EXPECT_TRUE(terminalHasBackgroundErase("linux-korvane-missing"));
  EXPECT_FALSE(terminalHasBackgroundErase("korvane-missing"));
  EXPECT_FALSE(terminalHasBackgroundErase("xtermish"));
  EXPECT_FALSE(terminalHasBackgroundErase("../k/korvane-bce"));
  EXPECT_FALSE(terminalHasBackgroundErase(""));
  EXPECT_FALSE(terminalHasBackgroundErase(nullptr));
  unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
