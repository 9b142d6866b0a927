// platform: what the console needs from the machine it runs on, as plain data.
//
// A Host is either a real terminal (raw mode, key decoding, the cell renderer), a
// plain-text transcript with keys from a pipe, or a scripted key queue in tests. The
// console calls it only through these function pointers.
#pragma once

#include <deque>

#include "platform/keys.h"
#include "platform/screen.h"

namespace korvane {

struct Host {
  void* context = nullptr;
  // Shows the screen as it stands; called before every wait for a key.
  void (*present)(void* context, Screen& screen) = nullptr;
  // Appends the keys that have arrived to `keys`. With `wait` set and no key there,
  // blocks (without spinning) until at least one arrives. Returns false once the input
  // has ended or failed, and once the output has failed (no one sees what a key would
  // answer); keys already appended stay valid.
  bool (*readKeys)(void* context, std::deque<Key>& keys, bool wait) = nullptr;
  // Waits about `milliseconds`, for the short pause before the failure key wait.
  void (*pause)(void* context, int milliseconds) = nullptr;
  // Presents the screen a last time and puts the terminal back as it was found.
  void (*finish)(void* context, Screen& screen) = nullptr;
  // Both the standard input and the standard output are the terminal.
  bool interactive = false;
  // The standard output is a terminal, drawn as cells; otherwise the screen goes out
  // as a transcript, or nowhere (a scripted host).
  bool outputIsTerminal = false;
  // The host writes the rows that leave the screen (a plain-text transcript, the web
  // page's scrollback). The console takes this into Screen::keepDepartedRows when it
  // starts, so that no row is lost before the first presentation; no other code of the
  // program sets that flag.
  bool keepDepartedRows = false;
};

}  // namespace korvane
