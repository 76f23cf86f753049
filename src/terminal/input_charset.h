#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace glyphsmith::terminal {

// The character set of the bytes the terminal sends, as far as the key
// decoder needs it: it reads UTF-8, so the bytes of any other set are turned
// into UTF-8 first. Outside UTF-8 the set is taken to be one byte per
// character: ASCII below 0x80, and for each byte above, the character the
// locale gives it, or the Latin-1 one where the locale gives none (the C
// locale gives none, and Latin-1 is what an 8-bit terminal most likely sends).
class InputCharset {
 public:
  using UpperHalf = std::array<std::optional<char32_t>, 128>;

  // UTF-8: the bytes pass as they are.
  static InputCharset Utf8() { return InputCharset(); }
  // One byte per character; `upper[i]` is what byte 0x80 + i stands for in
  // the locale, if anything.
  static InputCharset SingleByte(const UpperHalf& upper);

  bool utf8() const { return utf8_; }

  // Appends `bytes`, in this set, to `out` in UTF-8.
  void AppendAsUtf8(std::string_view bytes, std::string& out) const;

 private:
  InputCharset() = default;

  bool utf8_ = true;
  std::array<char32_t, 128> upper_{};
};

// Whether the name of a code set (nl_langinfo's CODESET) is UTF-8, however
// it is spelt.
bool IsUtf8CodesetName(std::string_view codeset);

}  // namespace glyphsmith::terminal
