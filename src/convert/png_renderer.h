#pragma once

#include <cstdint>
#include <string>

#include "art/art.h"

namespace glyphsmith::convert {

struct PngOptions {
  int scale = 1;              // 1-8: each pixel drawn as scale x scale
  bool nineDotCells = false;  // 9-pixel cells, as VGA text mode draws them
};

inline constexpr int kMinPngScale = 1;
inline constexpr int kMaxPngScale = 8;

// No image of more pixels than this is drawn: 256 MB of them in libgd.
inline constexpr std::uint64_t kMaxPngPixels = 64'000'000;

// The art drawn by libansilove in its IBM VGA 8 x 16 font and the VGA
// palette, or in the art's own font and palette where it has them, from the cells as character and
// attribute pairs, so every code 0-255 is drawn as its glyph: 8 (or with nine-dot cells 9) x 16
// pixels a cell, times the scale, 640 x 384 for a picture. Blinking cells are drawn steady; with
// iCE colours bit 7 is a bright background. Throws ConvertFailure when the image would be more than
// kMaxPngPixels or when libansilove fails.
std::string RenderPng(const art::Art& art, const PngOptions& options);

// The PC's own 8 x 16 font of 256 glyphs, as libansilove draws it: what the
// formats that must hold a font are given when the art has none.
std::string PcFont();

}  // namespace glyphsmith::convert
