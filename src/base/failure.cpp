#include "base/failure.h"

#include <utility>

namespace korvane {

namespace {
struct FailureText {
  FailureCode code;
  std::string_view message;
};
constexpr FailureText kFailureTexts[] = {
    {FailureCode::IllegalFunctionCall, "Illegal function call"},
    {FailureCode::Overflow, "Overflow"},
    {FailureCode::DivisionByZero, "Division by zero"},
    {FailureCode::TypeMismatch, "Type mismatch"},
    {FailureCode::FileNotFound, "File not found"},
    {FailureCode::BadFileMode, "Bad file mode"},
    {FailureCode::PermissionDenied, "Permission denied"},
    {FailureCode::PathFileAccessError, "Path/File access error"},
    {FailureCode::PathNotFound, "Path not found"},
};
}  // namespace

std::string_view failureMessage(FailureCode code) {
  for (const FailureText& t : kFailureTexts)
    if (t.code == code) return t.message;
  return "Unprintable error";
}

void raiseFailure(FailureCode code, FailureSite site, std::string context) {
  throw Failure{code, site, std::move(context)};
}

void raiseBreak() { throw BreakRequest{}; }

}  // namespace korvane
