// base: the records every layer shares, with no dependencies of their own: the
// failure types and messages (this header), the numbering of the failure sites
// (failure_sites.h), the two design records (parameters.h) and the one float text and
// its reading (float_text.h). Calls the C++ standard library, and fmt and fast_float
// behind float_text.cpp.
//
// Run-time failures and the end of the program.
//
// A failure anywhere (the arithmetic of the model, screen control, a pattern fault,
// a picture that cannot be loaded) is raised as a thrown Failure; a break at a prompt
// as a thrown BreakRequest. Only the program's top level (runProgram) catches them: it
// writes the failure report, waits for a key at the terminal, restores the console
// and turns them into the exit status. Nothing in between catches them, so the
// program's end is observable in-process. This header calls nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

enum class FailureCode : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  TypeMismatch = 13,
  FileNotFound = 53,
  BadFileMode = 54,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

std::string_view failureMessage(FailureCode code);

// The place that failed, shown as "AAAA:SSSS" in the report: the area (which part of
// the program) and the step within it. Every site has its own fixed number; they are
// all listed in failure_sites.h.
struct FailureSite {
  std::uint16_t area = 0;
  std::uint16_t step = 0;
  bool operator==(const FailureSite&) const = default;
};

struct Failure {
  FailureCode code;
  FailureSite site;
  // What was being done, for the one line on standard error after the end of the run
  // (", loading the picture ..."); empty when the one who catches it knows better.
  std::string context;
};

// Ctrl+C, Ctrl+Break (or SIGINT), or the end of the input at a prompt or a key wait.
struct BreakRequest {};

[[noreturn]] void raiseFailure(FailureCode code, FailureSite site, std::string context = {});
[[noreturn]] void raiseBreak();

// Exit statuses. A failure is not reported as success to whatever started the
// program, and a break ends it as an interrupted program. An output that cannot be
// written ends the run as a failure does; a program that could not start (an argument
// not understood, a terminal it cannot use or set up) ends with kExitNotStarted.
constexpr int kExitNormal = 0;
constexpr int kExitFailure = 1;
constexpr int kExitNotStarted = 2;
constexpr int kExitBreak = 130;

}  // namespace korvane
