#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"

namespace glyphsmith::art {

// The VGA's palette registers hold six bits a primary. A level is widened to
// eight bits by repeating its top bits, so 63 is 255 and 42 is 0xAA; the PC's
// colours narrow and widen back exactly.
constexpr std::uint32_t WidenedLevel(std::uint8_t level) {
  const unsigned six = level & 0x3Fu;
  return six << 2 | six >> 4;
}

// 0xRRGGBB of the three six-bit levels at `at`.
inline std::uint32_t VgaColourAt(std::string_view bytes, std::size_t at) {
  std::uint32_t colour = 0;
  for (std::size_t part = 0; part < 3; ++part)
    colour = colour << 8 | WidenedLevel(static_cast<std::uint8_t>(bytes[at + part]));
  return colour;
}

inline void AppendVgaColour(std::string& out, std::uint32_t colour) {
  for (const int shift : {16, 8, 0})
    out += static_cast<char>(((colour >> shift) & 0xFF) >> 2);
}

// The 8 x 16 font of 256 glyphs that formats with a font of fixed shape hold.
inline constexpr std::size_t kVgaFontHeight = 16;
inline constexpr std::size_t kVgaFontLength = 256 * kVgaFontHeight;

// The font a format of 8 x 16 fonts writes: the art's own, else `pcFont`, the
// PC's. A font of another height is lost, said in a warning naming `format`.
std::string_view FontToWrite(const Art& art, std::string_view pcFont, std::string_view format,
                             std::vector<std::string>& warnings);

// The palette a format that holds one writes: the art's own, else the PC's.
const std::array<std::uint32_t, 16>& PaletteToWrite(const Art& art);

// A palette that is the PC's own is not the art's: nothing is lost without it.
std::optional<std::array<std::uint32_t, 16>> OwnPalette(const std::array<std::uint32_t, 16>& read);

// Formats in which attribute bit 7 is always a bright background show the
// blinking cells of art without iCE colours on one: a warning counts them.
void WarnBlinkShownBright(const Art& art, std::string_view format,
                          std::vector<std::string>& warnings);

// Formats in which attribute bit 7 is always blink show the bright
// backgrounds of iCE art on their dark form: a warning counts the cells.
void WarnBrightShownDark(std::size_t cells, std::string_view format,
                         std::vector<std::string>& warnings);

}  // namespace glyphsmith::art
