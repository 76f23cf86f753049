/*
 * Picks how long a lone ESC waits: a valid ESCDELAY wins, then the SSH variables decide between
 * the two defaults.
 */
#include "terminal/escape_delay.h"

#include <optional>
#include <string_view>

namespace glyphsmith::terminal {

namespace {

std::optional<std::chrono::milliseconds> Milliseconds(std::string_view text) {
  // Six digits at most keep the value below a million, so the sum cannot overflow.
  if (text.empty() || text.size() > 6) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  const std::chrono::milliseconds delay{value};
  if (delay > kLongestEscDelay) return std::nullopt;
  return delay;
}

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::chrono::milliseconds EscapeDelay(const EnvironmentLookup& lookup) {
  if (const char* given = lookup("ESCDELAY")) {
    // A rejected value such as 50ms or 20000 falls through to the SSH test.
    if (const auto delay = Milliseconds(given)) return *delay;
  }
  if (Set(lookup("SSH_CONNECTION")) || Set(lookup("SSH_TTY"))) return kRemoteEscDelay;
  return kLocalEscDelay;
}

}  // namespace glyphsmith::terminal
