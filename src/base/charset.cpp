#include "base/charset.h"

#include <cctype>
#include <string>
#include <string_view>

namespace korvane {

Charset charsetFor(const char* codeset) {
  if (codeset == nullptr) return Charset::Ascii;
  std::string name;
  for (const char* p = codeset; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0)
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (name == "utf8") return Charset::Utf8;
  if (name == "iso88591" || name == "latin1") return Charset::Latin1;
  if (name == "iso885915" || name == "latin9") return Charset::Latin9;
  return Charset::Ascii;
}

Charset charsetForLocaleName(const char* name) {
  if (name == nullptr) return Charset::Ascii;
  const std::string_view n(name);
  const std::size_t dot = n.find('.');
  if (dot == std::string_view::npos) return Charset::Ascii;
  const std::string codeset(n.substr(dot + 1, n.find('@', dot) - (dot + 1)));
  return charsetFor(codeset.c_str());
}

}  // namespace korvane
