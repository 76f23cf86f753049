#include "art/ansi_writer.h"

#include "art/format_error.h"
#include "art/palette.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kCellsNamed = 20;

// Counts what would be appended, so that the file is made in memory once,
// at its size, instead of growing by copies past twice its size.
struct ByteCount {
  std::size_t bytes = 0;
  ByteCount& operator+=(char) {
    ++bytes;
    return *this;
  }
  ByteCount& operator+=(std::string_view text) {
    bytes += text.size();
    return *this;
  }
};

template <typename Out>
void AppendSgr(Out& out, std::uint8_t attr) {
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

// How many cells of the row the file must hold.
std::size_t RowLength(const Art& art, std::size_t row) {
  std::size_t length = art.width;
  while (length > 0 && art.At(row, length - 1) == kBlankCell)
    --length;
  return length;
}

}  // namespace

bool IsAnsiControl(std::uint8_t glyph) {
  return (glyph >= 7 && glyph <= 10) || glyph == 12 || glyph == 13 || glyph == 26 || glyph == 27;
}

namespace {

// The cells as the file holds them, and the first cells that had to be
// blanked, named, in `blanked`, with their count.
template <typename Out>
void AppendCells(const Art& art, Out& out, std::vector<std::string>* blanked,
                 std::size_t* blankedCount) {
  out += kReset;
  std::uint8_t shown = kBlankCell.attr;
  bool afterFullRow = false;
  for (std::size_t row = 0; row < art.height; ++row) {
    std::size_t length = RowLength(art, row);
    if ((afterFullRow || row + 1 == art.height) && length == 0) length = 1;
    for (std::size_t col = 0; col < length; ++col) {
      const console::Cell cell = art.At(row, col);
      if (cell.attr != shown) {
        AppendSgr(out, cell.attr);
        shown = cell.attr;
      }
      std::uint8_t glyph = cell.ch;
      if (IsAnsiControl(glyph)) {
        if (blanked != nullptr && ++*blankedCount <= kCellsNamed)
          blanked->push_back("(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")");
        glyph = ' ';
      }
      out += static_cast<char>(glyph);
    }
    afterFullRow = length == art.width;
    if (afterFullRow && row + 1 < art.height) continue;
    if (shown != kBlankCell.attr) {
      out += kReset;
      shown = kBlankCell.attr;
    }
    out += kLineEnd;
  }
}

}  // namespace

WrittenArt WriteAnsiArt(const Art& art) {
  // Readers take the width from the record; the height is only told, and
  // art taller than the field holds is said to be of no stated height.
  if (art.width > UINT16_MAX) {
    throw FormatError("a SAUCE record holds at most 65535 columns, not " +
                      std::to_string(art.width));
  }
  WrittenArt file;
  std::string& out = file.bytes;
  ByteCount size;
  AppendCells(art, size, nullptr, nullptr);
  out.reserve(size.bytes + 1 + 5 + 64 * art.credits.comments.size() + kSauceLength);
  std::vector<std::string> blanked;
  std::size_t blankedCount = 0;
  AppendCells(art, out, &blanked, &blankedCount);
  if (blankedCount > 0) {
    std::string cells;
    for (const std::string& name : blanked)
      cells += (cells.empty() ? "" : " ") + name;
    if (blankedCount > kCellsNamed)
      cells += " and " + std::to_string(blankedCount - kCellsNamed) + " more";
    file.warnings.push_back("glyphs that ANSI viewers take as controls are written as blanks at " +
                            cells);
  }

  SauceRecord sauce = CharacterSauce(art.credits, kSauceAnsiFile, art.width, art.height);
  if (art.iceColours) sauce.flags |= kSauceIceColours;
  AppendSauce(out, sauce, art.credits.comments);
  return file;
}

}  // namespace glyphsmith::art
