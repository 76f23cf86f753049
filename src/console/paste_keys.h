#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphsmith::console {

// Text pasted into the terminal (between the bracketed-paste markers) arrives
// as key strings of its own, never as the keys it would spell: a paste must
// not run commands or quit. A paste key is byte 0, kPasteScan, a byte telling
// whether it begins a paste, then the text in code page 437. In the text every
// line end (CR, LF or CR LF) is one byte 13; every other control code and
// every escape sequence of the paste has been dropped.
//
// A long paste is cut into keys of at most kPasteChunk bytes of text, so the
// type-ahead's limit on keys also bounds the memory a paste can take; only the
// first key of a paste says it begins one.
inline constexpr char kPasteScan = '\xF0';
inline constexpr char kPasteBegins = 'B';
inline constexpr char kPasteGoesOn = 'C';
inline constexpr std::size_t kPasteChunk = 1024;
inline constexpr char kPasteLineEnd = '\r';

inline bool IsPaste(std::string_view key) {
  return key.size() >= 3 && key[0] == '\0' && key[1] == kPasteScan;
}
// Only meaningful for a paste key.
inline bool PasteBegins(std::string_view key) {
  return key[2] == kPasteBegins;
}
inline std::string_view PasteText(std::string_view key) {
  return key.substr(3);
}
inline std::string PasteKey(bool begins, std::string_view text) {
  std::string key{'\0', kPasteScan, begins ? kPasteBegins : kPasteGoesOn};
  key.append(text);
  return key;
}

}  // namespace glyphsmith::console
