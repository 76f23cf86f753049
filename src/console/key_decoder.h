#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphsmith::console {

// What the first bytes of the terminal's input stream amount to.
enum class DecodeStatus {
  kKey,      // a key press: `key` holds its key string
  kDropped,  // a complete sequence or character that is no key (consumed whole)
  kPartial,  // the bytes so far begin a sequence; wait for more (or time out)
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kPartial;
  std::size_t consumed = 0;  // bytes used; 0 for kPartial
  std::string key;           // key string for kKey
  bool beep = false;         // a typed character with no code page 437 form
};

// Decodes the first key press at the start of `bytes` (which is not empty).
// A pure function of the bytes: `timedOut` says that no more bytes came within
// the lone-Esc timeout, so an Esc that is the last byte is the Esc key.
DecodeResult DecodeKey(std::string_view bytes, bool timedOut);

}  // namespace glyphsmith::console
