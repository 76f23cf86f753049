#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glyphsmith::console {

// One complete input sequence that some terminal sends for a key.
struct KeySequence {
  std::string bytes;  // what the terminal sends, ESC first
  std::string key;    // the key string it stands for
  // The key when the sequence comes after one more ESC, which is how rxvt (and
  // xterm with metaSendsEscape) send Alt with a cursor or function key; empty
  // where the PC has no Alt form.
  std::string altKey;
};

// The key string of an extended key: byte 0, then the PC scan code.
std::string ExtendedKey(std::uint8_t scanCode);

// Every known sequence, the modifier templates expanded, sorted by bytes. Each
// is complete by the escape-sequence grammar the decoder follows, and no two
// rows share their bytes.
std::span<const KeySequence> KeySequences();

// The row whose bytes are exactly `bytes`, or nullptr.
const KeySequence* FindKeySequence(std::string_view bytes);

// The key string of Alt with the ordinary key `c`, as terminals send it (ESC,
// then the byte), or "" where the program knows no Alt form.
std::string AltKeyOf(char c);

}  // namespace glyphsmith::console
