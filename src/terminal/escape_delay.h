#pragma once

#include <chrono>
#include <functional>

namespace glyphsmith::terminal {

// How long input that is a key by itself (a lone ESC above all) waits for more
// bytes before it is taken as that key. A terminal sends a key's sequence in
// one write, so locally a later byte is a key of its own; over a network link
// the rest of a cursor key can arrive that much later, and an ESC taken too
// soon quits the editor.
inline constexpr std::chrono::milliseconds kLocalEscDelay{30};
inline constexpr std::chrono::milliseconds kRemoteEscDelay{100};
// Beyond this an ESCDELAY is taken as a mistake rather than a wish.
inline constexpr std::chrono::milliseconds kLongestEscDelay{10000};

// The environment as a lookup: the value of a variable, or null when unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// ESCDELAY, in milliseconds as curses reads it, where it is set to a whole
// number from 0 to kLongestEscDelay; otherwise kRemoteEscDelay in a session
// reached over SSH (SSH_CONNECTION or SSH_TTY set), kLocalEscDelay elsewhere.
std::chrono::milliseconds EscapeDelay(const EnvironmentLookup& lookup);

}  // namespace glyphsmith::terminal
