#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "art/art.h"
#include "art/picture_cells.h"

namespace glyphsmith::art {

// One cell of a test picture, 1-based.
struct Placed {
  int row;
  int col;
  std::uint8_t ch;
  std::uint8_t attr;
};

// A blank picture (32 in 7 on 0) with the given cells.
inline PictureCells PictureWith(std::initializer_list<Placed> placed) {
  PictureCells cells = BlankPicture();
  for (const Placed& p : placed)
    cells[CellOffset(p.row, p.col)] = {p.ch, p.attr};
  return cells;
}

// The cells that differ, as "(row,col) ch/attr vs ch/attr" lines, for a
// readable failure; empty when the pictures are equal.
inline std::string Differences(const PictureCells& actual, const PictureCells& expected) {
  std::string text;
  int shown = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (++shown > 12) {
      text += "...\n";
      break;
    }
    text += "(" + std::to_string(i / kPictureCols + 1) + "," +
            std::to_string(i % kPictureCols + 1) + ") got " + std::to_string(actual[i].ch) + "/" +
            std::to_string(actual[i].attr) + ", want " + std::to_string(expected[i].ch) + "/" +
            std::to_string(expected[i].attr) + "\n";
  }
  return text;
}

// Blank art of the size with the given cells (1-based).
inline Art ArtWith(std::size_t width, std::size_t height, std::initializer_list<Placed> placed) {
  Art art = BlankArt(width, height);
  for (const Placed& p : placed)
    art.At(static_cast<std::size_t>(p.row - 1), static_cast<std::size_t>(p.col - 1)) = {p.ch,
                                                                                        p.attr};
  return art;
}

// Where two pieces of art differ in size or cells, for a readable failure;
// empty when their cells are the same.
inline std::string ArtDifferences(const Art& actual, const Art& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return "got " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
           ", want " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
  }
  std::string text;
  int shown = 0;
  for (std::size_t i = 0; i < actual.cells.size(); ++i) {
    if (actual.cells[i] == expected.cells[i]) continue;
    if (++shown > 12) {
      text += "...\n";
      break;
    }
    text += "(" + std::to_string(i / actual.width + 1) + "," +
            std::to_string(i % actual.width + 1) + ") got " + std::to_string(actual.cells[i].ch) +
            "/" + std::to_string(actual.cells[i].attr) + ", want " +
            std::to_string(expected.cells[i].ch) + "/" + std::to_string(expected.cells[i].attr) +
            "\n";
  }
  return text;
}

}  // namespace glyphsmith::art
