#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "art/picture_cells.h"

namespace glyphsmith::art {

// Art stored as the PC's text memory holds it, a character byte and an
// attribute byte a cell, row after row, of any width and height: the form
// .bin and XBin share. The picture is its top-left 80 x 24 cells.
struct BinaryArt {
  PictureCells cells = BlankPicture();
  std::size_t width = kPictureCols;
  std::size_t height = kPictureRows;
  // Attribute bit 7 selects a bright background instead of blink.
  bool iceColours = false;
  // Cells shown on the dark form of the bright background they were given.
  std::size_t darkenedBackgrounds = 0;
};

// Puts the pair of the 0-based (row, col) of the art into the picture, if the
// cell is one of its cells. With iCE colours a bright background is shown on
// its dark form and counted.
void PlacePair(BinaryArt& art, std::size_t row, std::size_t col, std::uint8_t ch,
               std::uint8_t attr);

// What the picture could not take of the art (columns and rows cut or
// blank, backgrounds darkened), one line each.
std::vector<std::string> BinaryArtWarnings(const BinaryArt& art);

}  // namespace glyphsmith::art
