#pragma once

#include <array>
#include <cstdint>

namespace glyphsmith::art {

// The PC's sixteen colours as 0xRRGGBB, in its order (blue is 1), as the VGA
// shows them in text mode.
inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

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

// Colour n (0-255) of xterm's 256: 0-15 the terminal's sixteen in ANSI order
// (given here as the PC shows them), 16-231 a 6 x 6 x 6 cube with the levels
// 0, 95, 135, 175, 215 and 255, 232-255 a ramp of greys from 8 to 238.
std::uint32_t XtermColour(int n);

// The PC colour among the first `count` (8 or 16) nearest to `rgb`, by the
// "redmean" distance: a weighted Euclidean distance in sRGB whose red and
// blue weights follow the mean red of the two colours,
//   (2 + r/256) dR^2 + 4 dG^2 + (2 + (255 - r)/256) dB^2,
// which tracks what the eye sees far better than the plain distance at the
// same cost. A tie goes to the lower colour.
int NearestPcColour(std::uint32_t rgb, int count);

}  // namespace glyphsmith::art
