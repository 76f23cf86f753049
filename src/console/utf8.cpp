/*
 * Converts between code points and UTF-8 bytes, one character per call. Encoding picks the byte
 * count from the code point's size; decoding takes the length from the lead byte, then checks each
 * continuation byte before folding in its six bits.
 */
#include "console/utf8.h"

namespace glyphsmith::console {

void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto byte = [&out](char32_t bits) { out += static_cast<char>(bits); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | (codePoint >> 6));
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // U+2500 becomes E2 94 80: the top four bits go in the lead, then six bits in each following
    // byte.
    byte(0xE0 | (codePoint >> 12));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | (codePoint >> 18));
    byte(0x80 | ((codePoint >> 12) & 0x3F));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

Utf8 DecodeUtf8(std::string_view s) {
  const unsigned lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  // The range the second byte must be in; the lead decides it for the forms
  // that would otherwise be overlong, surrogates or beyond U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead < 0x80) return {Utf8Status::kValid, 1, lead};
  // C0 and C1 could only start overlong forms of ASCII, so they fall through to the invalid
  // branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Status::kInvalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return {Utf8Status::kIncomplete, i, 0};
    const unsigned b = static_cast<unsigned char>(s[i]);
    // The offending byte is not counted: E2 41 drops one byte, and 41 is then read as "A".
    if (b < low || b > high) return {Utf8Status::kInvalid, i, 0};
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {Utf8Status::kValid, length, cp};
}

}  // namespace glyphsmith::console
