#include "support/script_host.h"

namespace korvane {

std::vector<Key> keysOf(std::string_view text) {
  std::vector<Key> keys;
  keys.reserve(text.size());
  for (char c : text) keys.push_back(charKey(c == '\n' ? ch::enter : static_cast<std::uint8_t>(c)));
  return keys;
}

namespace {
ScriptHost& self(void* context) { return *static_cast<ScriptHost*>(context); }

void present(void* context, Screen& screen) {
  ScriptHost& s = self(context);
  ++s.presents;
  if (s.keepFrames) s.frames.push_back(screen);
  screen.bellsPending = 0;
}

bool readKeys(void* context, std::deque<Key>& keys, bool wait) {
  ScriptHost& s = self(context);
  if (s.next >= s.script.size()) return false;
  // Typing slowly, a key comes only when the program waits for it; otherwise
  // everything comes at once, as keys typed ahead of the program.
  if (s.oneKeyPerRead && !wait) return true;
  do keys.push_back(s.script[s.next++]);
  while (!s.oneKeyPerRead && s.next < s.script.size());
  return true;
}

void pause(void* context, int milliseconds) { self(context).pausedMilliseconds += milliseconds; }

void finish(void* context, Screen& screen) {
  ++self(context).finishes;
  screen.bellsPending = 0;
}
}  // namespace

Host scriptHost(ScriptHost& script) {
  Host host;
  host.context = &script;
  host.present = present;
  host.readKeys = readKeys;
  host.pause = pause;
  host.finish = finish;
  host.interactive = script.interactive;
  host.keepDepartedRows = script.keepDepartedRows;
  return host;
}

}  // namespace korvane
