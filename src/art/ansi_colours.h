#pragma once

#include <array>
#include <cstddef>

namespace glyphsmith::art {

// SGR numbers the eight colours in ANSI order (red is 1), the PC in its own
// (blue is 1). The mapping swaps 1 with 4 and 3 with 6, so it is its own
// inverse and serves both directions.
inline constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int AnsiFromPc(int pc) {
  return kPcToAnsi[static_cast<std::size_t>(pc & 7)];
}
constexpr int PcFromAnsi(int ansi) {
  return kPcToAnsi[static_cast<std::size_t>(ansi & 7)];
}

}  // namespace glyphsmith::art
