#include "art/ansi_writer.h"

#include "art/ansi_colours.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint8_t kResetAttr = kBlankCell.attr;

void AppendSgr(std::string& out, std::uint8_t attr) {
  const int foreground = attr & 15;
  out += "\x1b[0";
  if (foreground >= 8) out += ";1";
  if ((attr & 128) != 0) out += ";5";
  out += ";3";
  out += static_cast<char>('0' + AnsiFromPc(foreground));
  out += ";4";
  out += static_cast<char>('0' + AnsiFromPc((attr >> 4) & 7));
  out += 'm';
}

// How many cells of the row (0-based offset of its first) the file must hold.
int RowLength(const PictureCells& cells, std::size_t first) {
  int length = kPictureCols;
  while (length > 0 && cells[first + static_cast<std::size_t>(length - 1)] == kBlankCell) {
    --length;
  }
  return length;
}

}  // namespace

bool IsAnsiControl(std::uint8_t glyph) {
  return (glyph >= 7 && glyph <= 10) || glyph == 12 || glyph == 13 || glyph == 26 || glyph == 27;
}

AnsiArtFile WriteAnsiArt(const PictureCells& cells, const SauceCredits& credits) {
  AnsiArtFile file;
  std::string& out = file.bytes;
  out += kReset;
  std::uint8_t shown = kResetAttr;
  bool afterFullRow = false;
  for (int row = 1; row <= kPictureRows; ++row) {
    const std::size_t first = CellOffset(row, 1);
    int length = RowLength(cells, first);
    if (afterFullRow && length == 0) length = 1;
    for (int col = 1; col <= length; ++col) {
      const std::size_t at = CellOffset(row, col);
      const console::Cell cell = cells[at];
      if (cell.attr != shown) {
        AppendSgr(out, cell.attr);
        shown = cell.attr;
      }
      std::uint8_t glyph = cell.ch;
      if (IsAnsiControl(glyph)) {
        file.blankedCells.push_back(at);
        glyph = ' ';
      }
      out += static_cast<char>(glyph);
    }
    afterFullRow = length == kPictureCols;
    if (afterFullRow && row < kPictureRows) continue;
    if (shown != kResetAttr) {
      out += kReset;
      shown = kResetAttr;
    }
    out += kLineEnd;
  }

  SauceRecord sauce = CreditedSauce(credits);
  sauce.tInfo1 = kPictureCols;
  sauce.tInfo2 = kPictureRows;
  sauce.fontName = kSauceVgaFont;
  AppendSauce(out, sauce);
  return file;
}

}  // namespace glyphsmith::art
