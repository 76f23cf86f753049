/*
 * Writes art as text without colours, either as UTF-8 through TerminalText or as code page 437
 * rows followed by a SAUCE record. The two forms share only the count of cells that lose their
 * colours.
 */
#include "art/plain_text.h"

#include <algorithm>

#include "art/ansi_writer.h"
#include "art/cell_grid.h"
#include "art/format_error.h"
#include "art/sauce_record.h"
#include "art/terminal_text.h"

namespace glyphsmith::art {

namespace {

constexpr std::uint8_t kSauceAsciiFile = 0;

// Ignores the attribute, so TextLength also trims trailing cells that show only a background
// colour.
bool IsBlank(console::Cell cell) {
  return cell.ch == ' ' || cell.ch == 0;
}

std::size_t TextLength(const Art& art, std::size_t row) {
  std::size_t length = art.width;
  while (length > 0 && IsBlank(art.At(row, length - 1)))
    --length;
  return length;
}

}  // namespace

WrittenArt WritePlainText(const Art& art, TextEncoding encoding) {
  WrittenArt file;
  const auto coloured = static_cast<std::size_t>(
      std::count_if(art.cells.begin(), art.cells.end(), [](console::Cell cell) {
        // A blank shows no foreground: 0x0F on a blank is not counted, 0x1F is. A glyph counts for
        // any attribute but the default.
        return IsBlank(cell) ? (cell.attr & 0x70) != 0 : cell.attr != kBlankCell.attr;
      }));
  if (coloured > 0) {
    file.warnings.push_back("plain text holds no colours: " +
                            Counted(coloured, "cell loses its", "cells lose theirs"));
  }
  if (encoding == TextEncoding::kUtf8) {
    file.bytes = TerminalText(art, TextColours::kNone);
    return file;
  }
  // CharacterSauce would cut a larger width to 16 bits, so it is refused before any row is
  // written. UTF-8 has already returned and has no such limit.
  if (art.width > UINT16_MAX) {
    throw FormatError("a SAUCE record holds at most 65535 columns, not " +
                      std::to_string(art.width));
  }
  std::string& out = file.bytes;
  BlankedCells blanked;
  // Lines are laid out as in ANSI art, for the readers that wrap at once
  // after the last column: a full row has no line end of its own.
  bool afterFullRow = false;
  for (std::size_t row = 0; row < art.height; ++row) {
    std::size_t length = TextLength(art, row);
    // An empty row after a full one gets one blank, so its CR LF does not directly follow the full
    // row's last glyph and get taken as that row's end. An empty last row also gets one, so it
    // still draws a cell.
    if ((afterFullRow || row + 1 == art.height) && length == 0) length = 1;
    for (std::size_t col = 0; col < length; ++col) {
      std::uint8_t glyph = art.At(row, col).ch;
      if (IsAnsiControl(glyph) || glyph == 0) {
        // Zero already counts as blank, so replacing it needs no warning.
        if (glyph != 0) blanked.Add(row, col);
        glyph = ' ';
      }
      out += static_cast<char>(glyph);
    }
    afterFullRow = length == art.width;
    // The last row ends in CR LF even when it is full.
    if (afterFullRow && row + 1 < art.height) continue;
    out += "\r\n";
  }
  blanked.Warn(file.warnings, "glyphs that text readers take as controls are written as blanks");
  AppendSauce(out, CharacterSauce(art.credits, kSauceAsciiFile, art.width, art.height),
              art.credits.comments);
  return file;
}

}  // namespace glyphsmith::art
