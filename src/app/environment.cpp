#include "app/environment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

#include "platform/renderer.h"
#include "platform/terminal_control.h"
#include "platform/terminfo.h"

namespace korvane {

namespace {

// The locale's character set. A locale the system does not have is read from its
// name, as the first of LC_ALL, LC_CTYPE and LANG that is set names it.
Charset localeCharset() {
  Charset charset = Charset::Ascii;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    charset = charsetFor(nl_langinfo(CODESET));
  } else {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || value[0] == '\0') continue;
      charset = charsetForLocaleName(value);
      break;
    }
  }
  std::setlocale(LC_CTYPE, "C");
  return charset;
}

}  // namespace

TerminalEnvironment readTerminalEnvironment() {
  TerminalEnvironment env;
  env.charset = localeCharset();
  env.colours = colourDepthFor(std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
  env.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  env.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  env.cannotPlaceCursor = term != nullptr && std::strcmp(term, "dumb") == 0;
  if (env.outputIsTerminal) {
    env.backgroundColourErase = terminalHasBackgroundErase(term);
    readTerminalSize(STDOUT_FILENO, env.rows, env.columns);
  }
  return env;
}

}  // namespace korvane
