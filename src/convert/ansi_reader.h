#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/picture_cells.h"

namespace glyphsmith::convert {

// What ReadAnsiArt made of a file.
struct AnsiArt {
  PictureCells cells = BlankPicture();
  bool hasSauce = false;
  bool iceColours = false;  // the SAUCE record's ANSiFlags bit 0
  int width = kCanvasCols;  // the columns the lines wrap at
  // 1-based first and last row below row 24 that a glyph was written on, or 0.
  std::int64_t firstCutRow = 0;
  std::int64_t lastCutRow = 0;
  // Rows 1-24 (index 0-23) on which glyphs past column 80 were dropped.
  std::bitset<kCanvasRows> cutColumns;
  // Cells shown on the dark form of the bright background they were given.
  std::size_t darkenedBackgrounds = 0;
};

// Reads ANSI art for an 80 x 24 screen from the whole file's bytes: a pure
// function, so it can be fed anything.
AnsiArt ReadAnsiArt(std::string_view file);

// What the art lost, in words ("rows 25-40 cut", ...), one line each.
std::vector<std::string> AnsiArtWarnings(const AnsiArt& art);

}  // namespace glyphsmith::convert
