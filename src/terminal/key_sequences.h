#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glyphsmith::terminal {

// Where terminals disagree on what a sequence means, the family of the one at
// hand decides. The VT220 numbers from 25 on are xterm's F13-F20, keys no PC
// has; the Linux console sends them for Shift+F1-F8 and rxvt for Shift+F3-F10
// (rxvt's Shift+F1 and Shift+F2 are its F11 and F12, 23 and 24, and cannot be
// told from them).
enum class KeyDialect { kXterm, kLinuxConsole, kRxvt };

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

// Every sequence known for the dialect, the modifier templates expanded, sorted
// by bytes. Each is complete by the escape-sequence grammar the decoder
// follows, and no two rows share their bytes.
std::span<const KeySequence> KeySequences(KeyDialect dialect = KeyDialect::kXterm);

// The dialect's row whose bytes are exactly `bytes`, or nullptr.
const KeySequence* FindKeySequence(std::string_view bytes, KeyDialect dialect = KeyDialect::kXterm);

// The key string of Alt with the ordinary key `c`, as terminals send it (ESC,
// then the byte), or "" where the program knows no Alt form.
std::string AltKeyOf(char c);

}  // namespace glyphsmith::terminal
