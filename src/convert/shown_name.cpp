#include "convert/shown_name.h"

#include <cstdio>

#include "console/utf8.h"

namespace glyphsmith::convert {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned char>(byte));
    out += text;
  }
}

bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string ShownName(std::string_view path, std::string_view standardName) {
  if (path == kStandardStreamName) return std::string(standardName);
  std::string shown;
  while (!path.empty()) {
    const console::Utf8 ch = console::DecodeUtf8(path);
    if (ch.status != console::Utf8Status::kValid) {
      // One byte at a time, so that a good character after it survives. A
      // byte outside UTF-8 may still be a control to the terminal: 0x9B alone
      // is CSI to one that takes 8-bit controls.
      AppendEscaped(shown, path.substr(0, 1));
      path.remove_prefix(1);
      continue;
    }
    const std::string_view bytes = path.substr(0, ch.length);
    if (IsControl(ch.codePoint)) {
      AppendEscaped(shown, bytes);
    } else if (ch.codePoint == '\\') {
      shown += "\\\\";
    } else {
      shown += bytes;
    }
    path.remove_prefix(ch.length);
  }
  return shown;
}

}  // namespace glyphsmith::convert
