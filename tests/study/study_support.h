// Running a study command in process, and reading its JSON.
#pragma once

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

inline nlohmann::json jsonOf(const CommandRun& run) { return nlohmann::json::parse(run.io.out); }

}  // namespace korvane::test
