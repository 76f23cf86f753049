#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::convert {

// A PNG decoded by libpng to 8-bit RGB, row-major; width 0 when it could not
// be decoded.
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;

  // The pixel as 0xRRGGBB.
  std::uint32_t At(std::uint32_t x, std::uint32_t y) const;
};

DecodedPng DecodePng(std::string_view png);

// Width and height as the PNG's IHDR chunk states them, read from the bytes.
struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PngSize&, const PngSize&) = default;
};
PngSize PngHeaderSize(std::string_view png);

// ANSI-art bytes as libansilove's ANSI loader draws them for 80 columns.
std::string RenderAnsiWithAnsilove(std::string_view ansi);

// An XBin file as libansilove's XBin loader draws it.
std::string RenderXBinWithAnsilove(std::string_view xbin);

}  // namespace glyphsmith::convert
