// web: the host of the web page, on which the console runs in a browser.
//
// The screen is handed to the page's script at every presentation as cells to draw
// (glyph, colours, blink, reverse video, the display's cursor), composed here by the
// rules the terminal renderer follows; the page draws each row as text in its own
// element. Keys come from the page's key events, queued by the script as PC keys
// (characters by their Unicode code point, special keys by scan code, Ctrl+Break); a
// wait for a key suspends the program (emscripten's Asyncify) and gives the page back
// to the browser until a key arrives. Calls: platform (the screen, the keys, code page
// 437) and emscripten's JavaScript interface.
#pragma once

#include "platform/host.h"

namespace korvane {

// True when the program runs in a browser page (not under Node.js).
bool runsInPage();

// Gives the process the file-creation mask of the machine it runs on (the Node.js
// process's), or the usual 022 in a page: emscripten starts with 0777, with which every
// file created (the study commands' --out) could not be written.
void adoptHostUmask();

// The host on the page. The input never ends: a run ends by its own dialogue.
Host openWebHost();

}  // namespace korvane
