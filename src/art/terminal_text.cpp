/*
 * Turns art into lines a terminal can print, one row at a time. TerminalText finds where a row's
 * visible cells end, walks up to there while AppendSgr writes an escape wherever the attribute
 * differs from the last one written, and then closes the row.
 */
#include "art/terminal_text.h"

#include "art/palette.h"
#include "console/cp437.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kReset = "\x1b[0m";

// Bit 7 is blink without iCE colours and a bright background with them: attribute 0x87 gives
// 0;5;37;40 in the first case and 0;37;100 in the second.
void AppendSgr(std::string& out, std::uint8_t attr, bool ice) {
  const int foreground = attr & 15;
  const int background = (attr >> 4) & 7;
  const bool bit7 = (attr & 128) != 0;
  out += "\x1b[0";
  if (bit7 && !ice) out += ";5";
  out += ';';
  out += std::to_string((foreground >= 8 ? 90 : 30) + AnsiFromPc(foreground));
  out += ';';
  out += std::to_string((bit7 && ice ? 100 : 40) + AnsiFromPc(background));
  out += 'm';
}

// A blank on colour 0 shows nothing a terminal's own background does not.
bool ShowsNothing(console::Cell cell, bool ice) {
  const int background = (cell.attr >> 4) & 7;
  const bool bright = ice && (cell.attr & 128) != 0;
  return (cell.ch == ' ' || cell.ch == 0) && background == 0 && !bright;
}

}  // namespace

std::string TerminalText(const Art& art, TextColours colours) {
  std::string out;
  for (std::size_t row = 0; row < art.height; ++row) {
    // No attribute equals -1, so a row's first cell sets its colours anew after the last reset; a
    // row without visible cells gets neither escape.
    int shown = -1;
    std::size_t last = art.width;
    while (last > 0 && ShowsNothing(art.At(row, last - 1), art.iceColours))
      --last;
    for (std::size_t col = 0; col < last; ++col) {
      const console::Cell cell = art.At(row, col);
      if (colours == TextColours::kSgr && cell.attr != shown) {
        AppendSgr(out, cell.attr, art.iceColours);
        shown = cell.attr;
      }
      out += console::GlyphUtf8(cell.ch);
    }
    if (colours == TextColours::kSgr && shown != -1) out += kReset;
    out += '\n';
  }
  return out;
}

}  // namespace glyphsmith::art
