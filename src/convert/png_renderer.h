#pragma once

#include <string>

#include "art/picture_cells.h"

namespace glyphsmith::convert {

struct PngOptions {
  int scale = 1;              // 1-8: each pixel drawn as scale x scale
  bool nineDotCells = false;  // 9-pixel cells, as VGA text mode draws them
};

inline constexpr int kMinPngScale = 1;
inline constexpr int kMaxPngScale = 8;

// The picture drawn by libansilove in its IBM VGA 8 x 16 font and the VGA
// palette, from the cells as character and attribute pairs, so every code
// 0-255 is drawn as its glyph: 640 x 384 pixels, 720 x 384 with nine-dot
// cells, times the scale. Blinking cells are drawn steady. Throws
// ConvertFailure when libansilove fails.
std::string RenderPng(const art::PictureCells& cells, const PngOptions& options);

}  // namespace glyphsmith::convert
