// Test support: a host that plays keys from a script, for the tests and fuzzing.
//
// The keys come from a fixed list; when it is used up the input has ended, as at the
// end of a pipe. Presenting does nothing; the screen model is read directly. Calls
// nothing.
#pragma once

#include <string_view>
#include <vector>

#include "platform/host.h"

namespace korvane {

struct ScriptHost {
  std::vector<Key> script;
  std::size_t next = 0;
  int presents = 0;   // how many times the screen was presented
  int finishes = 0;   // how many times the host was finished
  int pausedMilliseconds = 0;
  bool interactive = false;
  // Keep the rows that leave the screen, as a transcript's host does.
  bool keepDepartedRows = false;
  // Deliver one key per read, as a user typing slowly, instead of all at once.
  bool oneKeyPerRead = false;
  // Keep a copy of the screen at every presentation.
  bool keepFrames = false;
  std::vector<Screen> frames;
};

// The keys of a text: each byte is a character key, and "\n" is ENTER.
std::vector<Key> keysOf(std::string_view text);

// A host reading from `script`; it must outlive the returned Host.
Host scriptHost(ScriptHost& script);

}  // namespace korvane
