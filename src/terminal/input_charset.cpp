/*
 * Converts terminal input to UTF-8, through a 128-entry table filled once for single-byte sets,
 * and recognises UTF-8 codeset names.
 */
#include "terminal/input_charset.h"

#include <cstddef>

#include "console/utf8.h"

namespace glyphsmith::terminal {

InputCharset InputCharset::SingleByte(const UpperHalf& upper) {
  InputCharset charset;
  charset.utf8_ = false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    charset.upper_[i] = upper[i].value_or(static_cast<char32_t>(0x80 + i));
  return charset;
}

void InputCharset::AppendAsUtf8(std::string_view bytes, std::string& out) const {
  if (utf8_) {
    out.append(bytes);
    return;
  }
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would be negative, pass the ASCII test and be copied raw.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      console::AppendUtf8(out, upper_[byte - 0x80u]);
    }
  }
}

bool IsUtf8CodesetName(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    // Separators are dropped and ASCII letters upper-cased, so "utf-8" and "UTF_8" both become
    // "UTF8".
    if (c == '-' || c == '_') continue;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name == "UTF8";
}

}  // namespace glyphsmith::terminal
