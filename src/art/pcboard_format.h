#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "art/art.h"
#include "art/cell_grid.h"
#include "art/sauce_record.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// PCBoard (.pcb): code page 437 text whose colours are "@X" and two hex
// digits, the attribute byte (background and blink, then foreground), and
// in which "@CLS@" clears the screen. The bulletin board's other "@" codes
// (such as "@USER@") are text, shown as they stand. CR, LF and tabs move the
// cursor; a glyph in the last column moves it on at once, as on DOS; the
// end-of-file byte 26 ends the art. Colours start 7 on 0.
// The art as PCBoard text: "@CLS@", then each row up to its last cell that
// is not a blank in 7 on 0 with "@X" where the attribute changes, CR LF
// after a row that does not fill its width; then the end-of-file byte, its
// comments and a SAUCE record (Character, PCBoard). Glyphs PCBoard takes as
// controls (9, 10, 13, 26) and an "@" that would start a code are written as
// blanks, and bright backgrounds of iCE colours show blinking: each is a
// warning. Art wider than 65535 columns is refused (FormatError).
WrittenArt WritePcBoard(const Art& art);

// Reads PCBoard as the file streams in: the bytes before its SAUCE record,
// fed in pieces of any size, read as they would be whole, into art as wide
// as `width`, else the record's, else 80, and as tall as what it draws.
// Memory is the cells and the few bytes of a code that a piece's end cut.
// Throws FormatError for a width of 0 and when the art grows past
// kMaxArtCells.
class PcBoardReader {
 public:
  PcBoardReader(const std::optional<FoundSauce>& sauce, std::optional<std::size_t> width);

  void Feed(std::string_view bytes);
  // Whether the end-of-file byte came: nothing after it counts.
  bool ended() const { return ended_; }
  ReadArt Finish();

 private:
  // Reads what it can of `bytes` and returns how many it took; short of
  // `last`, an "@" too near their end to tell a code waits for more.
  std::size_t Read(std::string_view bytes, bool last);

  std::optional<FoundSauce> sauce_;
  std::size_t cols_ = 80;
  CellGrid grid_;
  std::string held_;
  bool ended_ = false;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  std::uint8_t attr_ = kBlankCell.attr;
};

// The art of a whole PCBoard file, its SAUCE record included.
ReadArt ReadPcBoard(std::string_view file, std::optional<std::size_t> width = std::nullopt);

}  // namespace glyphsmith::art
