#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/cell.h"

namespace glyphsmith::art {

// No art of more cells than this is read or made: 32 MB of cells, far beyond
// any screen of the scene, and a bound on what a hostile file can ask for.
inline constexpr std::size_t kMaxArtCells = 16'000'000;

// What a cell holds where nothing was drawn: a blank in 7 on 0.
inline constexpr console::Cell kBlankCell{};

// The fields of a SAUCE record that belong to the art rather than to the
// format that carries it, so that they go along from one format to another.
// Text is code page 437 without its padding.
struct ArtCredits {
  std::string title;
  std::string author;
  std::string group;
  std::string date;  // CCYYMMDD; empty when the art came without a record
  std::vector<std::string> comments;
  // ANSiFlags bits 1-2: 1 for 8-pixel cells, 2 for 9-pixel ones, 0 unsaid.
  std::uint8_t letterSpacing = 0;
  std::string fontName;  // TInfoS, such as "IBM VGA"
  friend bool operator==(const ArtCredits&, const ArtCredits&) = default;
};

// A piece of art: width x height cells, row-major, each a code page 437 byte
// and a PC attribute (bits 0-3 foreground, 4-6 background, 7 blink, or with
// iCE colours the background's intensity, so backgrounds 0-15).
struct Art {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<console::Cell> cells;
  bool iceColours = false;
  bool hasSauce = false;  // credits came from a record
  ArtCredits credits;
  // The art's own sixteen colours as 0xRRGGBB, where its format carries them.
  std::optional<std::array<std::uint32_t, 16>> palette;
  // The art's own font: fontHeight bytes a glyph, 256 glyphs. Empty for the
  // PC's own code page 437 font.
  std::string font;
  std::uint8_t fontHeight = 16;

  // Art read only in part (AnsiOptions::firstRow and rows): where its rows
  // stand in the whole and how tall the whole is; 0 and 0 for whole art.
  std::size_t firstRow = 0;
  std::size_t wholeHeight = 0;

  console::Cell At(std::size_t row, std::size_t col) const { return cells[row * width + col]; }
  console::Cell& At(std::size_t row, std::size_t col) { return cells[row * width + col]; }
  friend bool operator==(const Art&, const Art&) = default;
};

// Blank art of the size. Throws FormatError past kMaxArtCells.
Art BlankArt(std::size_t width, std::size_t height);

// Throws FormatError when width x height is more than kMaxArtCells.
void CheckArtSize(std::size_t width, std::size_t height);

// A reader's result: the art and what could not be read as it stood, one
// line each, for the user.
struct ReadArt {
  Art art;
  std::vector<std::string> warnings;
};

// "1 cell" or "12 cells", for warnings.
std::string Counted(std::size_t count, const std::string& one, const std::string& many);

}  // namespace glyphsmith::art
