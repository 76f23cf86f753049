/*
 * Settles what becomes of font, palette and bright or blinking backgrounds when art goes into a
 * format that holds only some of them. Losses are told by appending lines to the caller's
 * warnings, and nothing is appended when no font or cell is affected.
 */
#include "art/vga_looks.h"

#include <algorithm>

#include "art/palette.h"

namespace glyphsmith::art {

// The result is a view into art.font or `pcFont` and holds only as long as that one does. Size and
// height are both compared, as 4096 bytes could also be 512 glyphs 8 high.
std::string_view FontToWrite(const Art& art, std::string_view pcFont, std::string_view format,
                             std::vector<std::string>& warnings) {
  if (art.font.size() == kVgaFontLength && art.fontHeight == kVgaFontHeight) return art.font;
  if (!art.font.empty()) {
    warnings.push_back("the art's own font of 8 x " + std::to_string(art.fontHeight) +
                       " is left out: " + std::string(format) +
                       " holds 8 x 16 fonts, and the PC's is written");
  }
  return pcFont;
}

// Refers to the art's own palette when there is one, so the art must outlive the result.
const std::array<std::uint32_t, 16>& PaletteToWrite(const Art& art) {
  return art.palette ? *art.palette : kPcPalette;
}

std::optional<std::array<std::uint32_t, 16>> OwnPalette(const std::array<std::uint32_t, 16>& read) {
  if (read == kPcPalette) return std::nullopt;
  return read;
}

void WarnBlinkShownBright(const Art& art, std::string_view format,
                          std::vector<std::string>& warnings) {
  // With iCE colours bit 7 already means a bright background, so nothing changes.
  if (art.iceColours) return;
  const auto blinking = static_cast<std::size_t>(
      std::count_if(art.cells.begin(), art.cells.end(),
                    [](console::Cell cell) { return (cell.attr & 0x80) != 0; }));
  if (blinking == 0) return;
  warnings.push_back(std::string(format) + " has no blink: " +
                     Counted(blinking, "blinking cell shows", "blinking cells show") +
                     " on a bright background");
}

void WarnBrightShownDark(std::size_t cells, std::string_view format,
                         std::vector<std::string>& warnings) {
  if (cells == 0) return;
  warnings.push_back(std::string(format) + " has no bright backgrounds: " +
                     Counted(cells, "cell of one blinks", "cells of one blink") +
                     " on its dark form");
}

}  // namespace glyphsmith::art
