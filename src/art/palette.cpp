/*
 * Converts between xterm's 256 colours, plain RGB and the PC's sixteen. One function turns an
 * xterm number into RGB; the other searches the PC palette for the entry closest to an RGB value.
 */
#include "art/palette.h"

#include <cstddef>
#include <cstdint>

namespace glyphsmith::art {

namespace {

constexpr std::array<std::uint32_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
int Green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
int Blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

// The redmean distance, times 256 so that it stays whole.
long Distance(std::uint32_t a, std::uint32_t b) {
  const long meanRed = (Red(a) + Red(b)) / 2;
  const long dr = Red(a) - Red(b);
  const long dg = Green(a) - Green(b);
  const long db = Blue(a) - Blue(b);
  // The documented weights times 256: 2 becomes 512, 4 becomes 1024, and 2 + 255/256 becomes 767.
  // They add up to 2303, so the largest result, about 150 million, fits a 32-bit long.
  return (512 + meanRed) * dr * dr + 1024 * dg * dg + (767 - meanRed) * db * db;
}

}  // namespace

std::uint32_t XtermColour(int n) {
  if (n < 16) {
    // The low three bits are reordered and brightness is added after: 9, bright red, becomes 4 + 8
    // = 12.
    const int pc = PcFromAnsi(n & 7) + (n >= 8 ? 8 : 0);
    return kPcPalette[static_cast<std::size_t>(pc)];
  }
  if (n < 232) {
    // Red changes slowest: 208 gives i = 192, levels 5, 2 and 0, so 0xFF8700.
    const int i = n - 16;
    return kCubeLevels[static_cast<std::size_t>(i / 36)] << 16 |
           kCubeLevels[static_cast<std::size_t>(i / 6 % 6)] << 8 |
           kCubeLevels[static_cast<std::size_t>(i % 6)];
  }
  const auto grey = static_cast<std::uint32_t>(8 + 10 * (n - 232));
  return grey << 16 | grey << 8 | grey;
}

int NearestPcColour(std::uint32_t rgb, int count) {
  int best = 0;
  long bestDistance = Distance(rgb, kPcPalette[0]);
  for (int colour = 1; colour < count; ++colour) {
    const long d = Distance(rgb, kPcPalette[static_cast<std::size_t>(colour)]);
    // Strictly less, so that a tie keeps the lower colour. Grey 0x808080 gives 7, whose channels
    // are 42 away, over 8, at 43.
    if (d < bestDistance) {
      best = colour;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace glyphsmith::art
