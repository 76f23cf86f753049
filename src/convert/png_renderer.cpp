#include "convert/png_renderer.h"

#include <ansilove.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art/xbin_format.h"
#include "convert/convert_failure.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::uint8_t kBlinkBit = 128;

// libansilove brings the whole of libgd with it, some fifty libraries and 7 MiB
// resident once loaded. Only drawing needs them, so they are loaded when the
// first picture is drawn, and the other commands run without them.
struct Ansilove {
  decltype(&ansilove_init) init;
  decltype(&ansilove_clean) clean;
  decltype(&ansilove_binary) binary;
  decltype(&ansilove_xbin) xbin;
  decltype(&ansilove_error) error;
  // The IBM VGA 8 x 16 font it draws in, 4096 bytes.
  const std::uint8_t* pcFont;
};

template <typename Function>
Function Symbol(void* library, const char* name) {
  void* found = ::dlsym(library, name);
  if (found == nullptr) throw ConvertFailure(std::string("libansilove: no ") + name);
  return reinterpret_cast<Function>(found);
}

const Ansilove& LoadedAnsilove() {
  static const Ansilove library = [] {
    void* handle = ::dlopen(GLYPHSMITH_ANSILOVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      throw ConvertFailure(std::string("cannot load ") + ::dlerror() +
                           "; PNG images are drawn with libansilove: install its package"
                           " (Debian and Ubuntu: " GLYPHSMITH_ANSILOVE_PACKAGE ")");
    }
    return Ansilove{Symbol<decltype(&ansilove_init)>(handle, "ansilove_init"),
                    Symbol<decltype(&ansilove_clean)>(handle, "ansilove_clean"),
                    Symbol<decltype(&ansilove_binary)>(handle, "ansilove_binary"),
                    Symbol<decltype(&ansilove_xbin)>(handle, "ansilove_xbin"),
                    Symbol<decltype(&ansilove_error)>(handle, "ansilove_error"),
                    Symbol<const std::uint8_t*>(handle, "font_pc_80x25")};
  }();
  return library;
}

// Clears the context's buffers however the rendering ended. The cells are
// this program's memory, not a mapping of libansilove's, so the pointer it
// had from ansilove_init goes back before the clean, which would unmap it.
class RenderContext {
 public:
  RenderContext() : library_(LoadedAnsilove()) {
    if (library_.init(&ctx, &options) != 0) throw ConvertFailure("libansilove: cannot start");
    unmapped_ = ctx.buffer;
  }
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
  ~RenderContext() {
    ctx.buffer = unmapped_;
    ctx.maplen = 0;
    library_.clean(&ctx);
  }

  const Ansilove& library() const { return library_; }

  ansilove_ctx ctx{};
  ansilove_options options{};

 private:
  const Ansilove& library_;
  std::uint8_t* unmapped_ = nullptr;
};

}  // namespace

std::string RenderPng(const Art& art, const PngOptions& options) {
  if (options.scale < kMinPngScale || options.scale > kMaxPngScale) {
    throw ConvertFailure("the scale must be 1 to 8");
  }
  const auto scale = static_cast<std::uint64_t>(options.scale);
  const std::uint64_t pixels = art.width * (options.nineDotCells ? 9 : 8) * scale * art.height *
                               (art.font.empty() ? 16u : art.fontHeight) * scale;
  if (pixels > kMaxPngPixels) {
    throw ConvertFailure("the image would be " + std::to_string(pixels / 1'000'000) +
                         " million pixels, more than the 64 million drawn; choose fewer rows "
                         "with --rows FIRST-LAST or a smaller --scale");
  }
  if (art.width == 0 || art.height == 0) throw ConvertFailure("the art has no cells to draw");
  if (art.width > INT16_MAX) {
    throw ConvertFailure("libansilove draws at most " + std::to_string(INT16_MAX) + " columns");
  }
  // In its binary form libansilove takes attribute bit 7 for the
  // background's intensity, and turns background 0 with it into dark grey even
  // without iCE colours; without them the bit goes, so blinking cells show as
  // they do when the blink is on.
  const std::uint8_t kept = art.iceColours ? 0xFF : static_cast<std::uint8_t>(~kBlinkBit);
  // Art with its own palette or font is drawn as the XBin that holds them,
  // which libansilove draws with both; its 8-pixel cells are all it draws.
  const bool ownLooks = art.palette.has_value() || !art.font.empty();
  std::string bytes;
  if (ownLooks) {
    Art steady = art;
    for (console::Cell& cell : steady.cells)
      cell.attr = static_cast<std::uint8_t>(cell.attr & kept);
    steady.iceColours = true;
    steady.credits = {};
    bytes = WriteXBin(steady).bytes;
  } else {
    bytes.reserve(2 * art.cells.size());
    for (const console::Cell& cell : art.cells) {
      bytes += static_cast<char>(cell.ch);
      bytes += static_cast<char>(cell.attr & kept);
    }
  }

  RenderContext render;
  render.ctx.buffer = reinterpret_cast<std::uint8_t*>(bytes.data());
  render.ctx.length = bytes.size();
  render.options.columns = static_cast<std::int16_t>(art.width);
  render.options.font = ANSILOVE_FONT_CP437;
  render.options.bits = options.nineDotCells ? 9 : 8;
  render.options.icecolors = art.iceColours;
  // libansilove takes 0 for no scaling and refuses 1.
  render.options.scale_factor = static_cast<std::uint8_t>(options.scale == 1 ? 0 : options.scale);
  const auto draw = ownLooks ? render.library().xbin : render.library().binary;
  if (draw(&render.ctx, &render.options) != 0 || render.ctx.png.buffer == nullptr ||
      render.ctx.png.length <= 0) {
    const char* reason = render.library().error(&render.ctx);
    throw ConvertFailure(std::string("libansilove: ") +
                         (reason != nullptr ? reason : "no image made"));
  }
  return std::string(reinterpret_cast<const char*>(render.ctx.png.buffer),
                     static_cast<std::size_t>(render.ctx.png.length));
}

std::string PcFont() {
  return std::string(reinterpret_cast<const char*>(LoadedAnsilove().pcFont), 4096);
}

}  // namespace glyphsmith::convert
