// base: the character sets a terminal may use, named by the locale.
// Calls nothing but the C++ standard library.
#pragma once

#include <cstdint>

namespace korvane {

// The character set of the terminal, from the locale's: UTF-8, ISO-8859-1 (Latin-1),
// ISO-8859-15 (Latin-9, Latin-1 with eight characters replaced) or anything else,
// which is taken as ASCII.
enum class Charset : std::uint8_t { Utf8, Latin1, Latin9, Ascii };

// The character set named by a locale's codeset (nl_langinfo(CODESET): "UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968"); case, '-' and '_' do not matter. Null gives ASCII.
Charset charsetFor(const char* codeset);

// The character set of a locale named "language_TERRITORY.codeset@modifier" ("C.UTF-8",
// "de_DE.ISO-8859-1"), for a locale the system does not have: its codeset part, and
// ASCII without one ("C", "POSIX"). Null or empty gives ASCII.
Charset charsetForLocaleName(const char* name);

}  // namespace korvane
