/*
 * Makes a path printable in one pass over its bytes, escaping controls and backslashes and copying
 * other bytes, UTF-8 included, as they are.
 */
#include "convert/shown_name.h"

#include <cstdio>

namespace glyphsmith::convert {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  // Room for the backslash, the x, two digits and the closing zero.
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  out += text;
}

}  // namespace

std::string ShownName(std::string_view path, std::string_view standardName) {
  if (path == kStandardStreamName) return std::string(standardName);
  std::string shown;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    // The C1 controls in UTF-8 are C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && i + 1 < path.size() &&
                    static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(path[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(shown, byte);
    } else if (c1) {
      AppendEscaped(shown, byte);
      // The increment consumes the second byte here, so the loop does not visit it again: C2 9B
      // becomes \xc2\x9b.
      AppendEscaped(shown, static_cast<unsigned char>(path[++i]));
    } else if (byte == '\\') {
      shown += "\\\\";
    } else {
      shown += path[i];
    }
  }
  return shown;
}

}  // namespace glyphsmith::convert
