#include "art/cp437_text.h"

#include "console/cp437.h"
#include "console/utf8.h"

namespace glyphsmith::art {

std::optional<std::string> Cp437FromUtf8(std::string_view utf8) {
  std::string bytes;
  while (!utf8.empty()) {
    // The text is whole, so a character it ends inside is as wrong as any.
    const console::Utf8 ch = console::DecodeUtf8(utf8);
    if (ch.status != console::Utf8Status::kValid) return std::nullopt;
    const std::optional<std::uint8_t> code = console::Cp437FromUnicode(ch.codePoint);
    if (!code) return std::nullopt;
    bytes += static_cast<char>(*code);
    utf8.remove_prefix(ch.length);
  }
  return bytes;
}

}  // namespace glyphsmith::art
