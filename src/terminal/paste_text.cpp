#include "terminal/paste_text.h"

#include <cstdint>
#include <optional>

#include "console/cp437.h"
#include "console/paste_keys.h"
#include "console/utf8.h"
#include "terminal/sequence_scan.h"

namespace glyphsmith::terminal {

namespace {

constexpr char kEsc = '\x1b';

unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}

// The codes the console writes as controls rather than glyphs.
bool WrittenAsControl(std::uint8_t code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// How many bytes the escape at the start of `s` takes, or nothing while its
// end has not arrived. `s` starts with ESC and one more byte.
std::optional<std::size_t> EscapeLength(std::string_view s) {
  if (BeginsSequence(s[1])) {
    const Reach reach = ScanSequence(s);
    if (reach.extent == Extent::kIncomplete) return std::nullopt;
    return reach.length;
  }
  // ESC ESC: the first is a lone ESC.
  if (s[1] == kEsc) return 1;
  // ESC, intermediate bytes and a final byte (ESC ( B); ESC and a printable
  // byte is Alt with it. Anything else leaves the ESC alone.
  std::size_t i = 1;
  while (i < s.size() && Byte(s[i]) >= 0x20 && Byte(s[i]) <= 0x2F)
    ++i;
  if (i == s.size()) return std::nullopt;
  if (Byte(s[i]) >= 0x30 && Byte(s[i]) <= 0x7E) return i + 1;
  return 1;
}

}  // namespace

PasteStep ScanPaste(std::string_view bytes, std::size_t room, bool& afterCr) {
  PasteStep step;
  std::size_t i = 0;
  while (i < bytes.size() && step.text.size() < room) {
    const char c = bytes[i];
    if (c == '\n' && afterCr) {
      afterCr = false;
      ++i;
      continue;
    }
    afterCr = false;
    if (c == '\r' || c == '\n') {
      step.text += console::kPasteLineEnd;
      afterCr = c == '\r';
      ++i;
      continue;
    }
    if (c == kEsc) {
      if (i + 1 == bytes.size()) break;
      const std::string_view rest = bytes.substr(i);
      const std::optional<std::size_t> length = EscapeLength(rest);
      if (!length) break;
      i += *length;
      if (rest.starts_with(kPasteEndMarker) && *length == kPasteEndMarker.size()) {
        step.ended = true;
        break;
      }
      continue;
    }
    if (Byte(c) < 0x20 || Byte(c) == 0x7F) {
      ++i;
      continue;
    }
    const console::Utf8 ch = console::DecodeUtf8(bytes.substr(i));
    if (ch.status == console::Utf8Status::kIncomplete) break;
    i += ch.length;
    // C1 controls (U+0080-U+009F) are no characters either.
    if (ch.status == console::Utf8Status::kInvalid ||
        (ch.codePoint >= 0x80 && ch.codePoint < 0xA0)) {
      continue;
    }
    const std::optional<std::uint8_t> code = console::Cp437FromUnicode(ch.codePoint);
    if (code && !WrittenAsControl(*code)) step.text += static_cast<char>(*code);
  }
  step.consumed = i;
  return step;
}

}  // namespace glyphsmith::terminal
