#include "convert/png_renderer.h"

#include <ansilove.h>

#include <cstdint>
#include <vector>

#include "convert/convert_failure.h"

namespace glyphsmith::convert {

namespace {

constexpr std::uint8_t kBlinkBit = 128;

// Clears the context's buffers however the rendering ended. The cells are
// this program's memory, not a mapping of libansilove's, so the pointer it
// had from ansilove_init goes back before the clean, which would unmap it.
class RenderContext {
 public:
  RenderContext() {
    if (ansilove_init(&ctx, &options) != 0) throw ConvertFailure("libansilove: cannot start");
    unmapped_ = ctx.buffer;
  }
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
  ~RenderContext() {
    ctx.buffer = unmapped_;
    ctx.maplen = 0;
    ansilove_clean(&ctx);
  }

  ansilove_ctx ctx{};
  ansilove_options options{};

 private:
  std::uint8_t* unmapped_ = nullptr;
};

}  // namespace

std::string RenderPng(const PictureCells& cells, const PngOptions& options) {
  if (options.scale < kMinPngScale || options.scale > kMaxPngScale) {
    throw ConvertFailure("the scale must be 1 to 8");
  }
  // In its binary form libansilove takes attribute bit 7 for the
  // background's intensity, and turns background 0 with it into dark grey even
  // without iCE colours; the bit goes, so blinking cells show as they do when
  // the blink is on.
  std::vector<std::uint8_t> pairs;
  pairs.reserve(2 * cells.size());
  for (const console::Cell& cell : cells) {
    pairs.push_back(cell.ch);
    pairs.push_back(static_cast<std::uint8_t>(cell.attr & ~kBlinkBit));
  }

  RenderContext render;
  render.ctx.buffer = pairs.data();
  render.ctx.length = pairs.size();
  render.options.columns = kCanvasCols;
  render.options.font = ANSILOVE_FONT_CP437;
  render.options.bits = options.nineDotCells ? 9 : 8;
  render.options.icecolors = false;
  // libansilove takes 0 for no scaling and refuses 1.
  render.options.scale_factor = static_cast<std::uint8_t>(options.scale == 1 ? 0 : options.scale);
  if (ansilove_binary(&render.ctx, &render.options) != 0 || render.ctx.png.buffer == nullptr ||
      render.ctx.png.length <= 0) {
    const char* reason = ansilove_error(&render.ctx);
    throw ConvertFailure(std::string("libansilove: ") +
                         (reason != nullptr ? reason : "no image made"));
  }
  return std::string(reinterpret_cast<const char*>(render.ctx.png.buffer),
                     static_cast<std::size_t>(render.ctx.png.length));
}

}  // namespace glyphsmith::convert
