#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphsmith::console {

// UTF-8, the terminal's side of the boundary, written once for both ways.

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t codePoint);

enum class Utf8Status { kValid, kIncomplete, kInvalid };

struct Utf8 {
  Utf8Status status;
  std::size_t length;  // valid: the character's bytes; invalid: the bytes to drop
  char32_t codePoint;  // valid only
};

// The character at the start of `bytes` (which is not empty). Well-formed
// UTF-8 only: no overlong forms, surrogates or code points above U+10FFFF. An
// ill-formed sequence is dropped up to the first byte that cannot continue it,
// so a following good character survives; kIncomplete means the bytes end
// inside a character that may still be completed.
Utf8 DecodeUtf8(std::string_view bytes);

}  // namespace glyphsmith::console
