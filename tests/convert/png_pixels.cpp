/*
 * Gives the tests a PNG's pixels through libpng, its size straight from the header bytes, and
 * reference drawings of ANSI and XBin art from libansilove. Both drawing functions go through one
 * helper and differ only in the loader they hand it. When a library call fails, the caller gets an
 * empty string or a picture of width 0, not an exception.
 */
#include "convert/png_pixels.h"

#include <ansilove.h>
#include <png.h>

#include <cstring>

namespace glyphsmith::convert {

std::uint32_t DecodedPng::At(std::uint32_t x, std::uint32_t y) const {
  const std::size_t at = (std::size_t{y} * width + x) * 3;
  // A position past the buffer gives a value above 0xFFFFFF, which equals no 24-bit colour, so a
  // comparison fails instead of reading out of range.
  if (at + 2 >= rgb.size()) return 0xFFFFFFFF;
  return (std::uint32_t{rgb[at]} << 16) | (std::uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

DecodedPng DecodePng(std::string_view png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  DecodedPng decoded;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return decoded;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb = std::move(rgb);
  return decoded;
}

PngSize PngHeaderSize(std::string_view png) {
  // The 8-byte signature, then IHDR: length, "IHDR", width, height (big-endian).
  if (png.size() < 24 || png.substr(12, 4) != "IHDR") return {};
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = (value << 8) | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

namespace {

using Loader = int (*)(ansilove_ctx*, ansilove_options*);

std::string RenderWithAnsilove(std::string_view file, Loader loader) {
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove_init(&ctx, &options) != 0) return "";
  std::uint8_t* const unmapped = ctx.buffer;
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  ctx.buffer = bytes.data();
  ctx.length = bytes.size();
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  std::string png;
  if (loader(&ctx, &options) == 0 && ctx.png.buffer != nullptr) {
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer),
               static_cast<std::size_t>(ctx.png.length));
  }
  // The buffer belongs to the vector, so the context gets its own pointer back before
  // ansilove_clean, which must not release it. The PNG belongs to the context, which is why it was
  // copied out first.
  ctx.buffer = unmapped;
  ctx.maplen = 0;
  ansilove_clean(&ctx);
  return png;
}

}  // namespace

std::string RenderAnsiWithAnsilove(std::string_view ansi) {
  return RenderWithAnsilove(ansi, ansilove_ansi);
}

std::string RenderXBinWithAnsilove(std::string_view xbin) {
  return RenderWithAnsilove(xbin, ansilove_xbin);
}

}  // namespace glyphsmith::convert
