#include "platform/terminfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korvane {

namespace {

// The header: six little-endian 16-bit numbers, the first the format's magic number.
constexpr int kHeaderBytes = 12;
constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumbersMagic = 01036;
// Position of back_color_erase among the booleans, in terminfo's fixed order.
constexpr int kBackColorEraseIndex = 28;
// An entry is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxEntryBytes = 1 << 16;

int shortAt(std::string_view bytes, std::size_t index) {
  const auto lo = static_cast<std::uint8_t>(bytes[2 * index]);
  const auto hi = static_cast<std::uint8_t>(bytes[2 * index + 1]);
  return lo | (hi << 8);
}

// The families that erase in the background colour, for a terminal with no readable
// entry: a name is in a family when it is the family's name or starts with it and '-'.
constexpr std::string_view kBackgroundEraseFamilies[] = {"xterm", "vte", "gnome", "kitty", "tmux", "rxvt", "linux"};

bool inFamily(std::string_view name, std::string_view family) {
  return name == family || (name.size() > family.size() && name.substr(0, family.size()) == family &&
                            name[family.size()] == '-');
}

bool nameSaysBackgroundErase(std::string_view name) {
  for (std::string_view family : kBackgroundEraseFamilies)
    if (inFamily(name, family)) return true;
  return false;
}

// Plain POSIX reads: this runs at start-up, before the terminal is taken, and may find
// few descriptors free.
std::optional<std::string> readEntryFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxEntryBytes)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  if (n < 0 || bytes.size() > kMaxEntryBytes) return std::nullopt;
  return bytes;
}

// The folders an entry is looked up in, in the terminfo library's order. An empty
// member of TERMINFO_DIRS stands for the system folders.
std::vector<std::string> searchFolders() {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> folders;
  if (const char* t = std::getenv("TERMINFO"); t != nullptr && *t != '\0') folders.emplace_back(t);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(std::string(home) + "/.terminfo");
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && *dirs != '\0') {
    const std::string all = dirs;
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t end = std::min(all.find(':', at), all.size());
      if (end == at)
        folders.insert(folders.end(), system.begin(), system.end());
      else
        folders.push_back(all.substr(at, end - at));
      at = end + 1;
    }
  }
  folders.insert(folders.end(), system.begin(), system.end());
  return folders;
}

std::optional<bool> entryFlag(std::string_view name) {
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name[0]);
  const std::string letter(1, name[0]);
  const std::string hex = {kHex[first >> 4], kHex[first & 15]};
  for (const std::string& folder : searchFolders())
    for (const std::string& sub : {letter, hex})
      if (auto bytes = readEntryFile(std::string(folder).append("/").append(sub).append("/").append(name)))
        if (auto flag = terminfoBackgroundErase(*bytes)) return flag;
  return std::nullopt;
}

}  // namespace

std::optional<bool> terminfoBackgroundErase(std::string_view entry) {
  if (entry.size() < static_cast<std::size_t>(kHeaderBytes)) return std::nullopt;
  const int magic = shortAt(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedNumbersMagic) return std::nullopt;
  const int namesBytes = shortAt(entry, 1), booleans = shortAt(entry, 2);
  if (namesBytes >= 0x8000 || booleans >= 0x8000) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(kHeaderBytes) + static_cast<std::size_t>(namesBytes);
  if (at + static_cast<std::size_t>(booleans) > entry.size()) return std::nullopt;
  if (booleans <= kBackColorEraseIndex) return false;
  return entry[at + kBackColorEraseIndex] == 1;
}

bool terminalHasBackgroundErase(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name = term;
  // A name that could leave the terminfo folders is not looked up.
  if (name.empty() || name[0] == '.' || name.find('/') != std::string_view::npos) return false;
  if (const auto flag = entryFlag(name)) return *flag;
  return nameSaysBackgroundErase(name);
}

}  // namespace korvane
