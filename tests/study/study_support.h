// Running a study command in process, and reading its JSON.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "study/study.h"

namespace korvane::test {

struct CommandRun {
  int status = -1;
  CommandIo io;
};

inline CommandRun runCommand(const std::vector<std::string>& args, StudyEnvironment env = {}) {
  CommandRun run;
  run.status = runCommand(args, run.io, env);
  return run;
}

// A folder of its own for the files a test writes.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-study-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& e : std::filesystem::directory_iterator(path)) list.push_back(e.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
  }
};

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline nlohmann::json jsonOf(const CommandRun& run) { return nlohmann::json::parse(run.io.out); }

}  // namespace korvane::test
