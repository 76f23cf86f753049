#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/frame.h"
#include "console/text_screen.h"
#include "terminal/frame_renderer.h"
#include "terminal/terminal_caps.h"

namespace glyphsmith::console {
namespace {

constexpr int kPictureCells = kWindowRows * kCols;

// A picture as the editor redraws it: shade and block stamps, blanks and some
// typed text, in mixed pens (blinking foregrounds included).
struct Picture {
  std::array<char, kPictureCells> glyphs{};
  std::array<int, kPictureCells> foregrounds{};
  std::array<int, kPictureCells> backgrounds{};
};

Picture MakePicture() {
  constexpr std::array<unsigned char, 12> kGlyphs = {32,  176, 177, 178, 219, 220,
                                                     223, 4,   'G', 'l', 'y', 'h'};
  Picture picture;
  std::uint32_t state = 12345;  // fixed seed: every run draws the same picture
  for (int i = 0; i < kPictureCells; ++i) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t r = state >> 8;
    const auto at = static_cast<std::size_t>(i);
    picture.glyphs[at] = static_cast<char>(kGlyphs[r % kGlyphs.size()]);
    picture.foregrounds[at] = static_cast<int>((r >> 4) % 32);
    picture.backgrounds[at] = static_cast<int>((r >> 9) % 8);
  }
  return picture;
}

// One whole-picture redraw: 1920 pen changes, each with a one-character text.
void BM_TextScreenRedrawPicture(benchmark::State& state) {
  const Picture picture = MakePicture();
  TextScreen screen(BlankPage(), 1, 1);
  for (auto _ : state) {
    screen.MoveCursor(1, 1);
    for (std::size_t i = 0; i < picture.glyphs.size(); ++i) {
      screen.SetColors(picture.foregrounds[i], picture.backgrounds[i]);
      screen.PutText(std::string_view(&picture.glyphs[i], 1));
    }
    benchmark::DoNotOptimize(screen.page(0).data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPictureCells);
  if (screen.CellChar(24, 80) != static_cast<unsigned char>(picture.glyphs.back())) {
    state.SkipWithError("redraw did not end on (24, 80)");
  }
}
BENCHMARK(BM_TextScreenRedrawPicture);

void BM_TextScreenCopyPage(benchmark::State& state) {
  TextScreen screen(BlankPage(), 1, 1);
  screen.PutText("picture");
  for (auto _ : state) {
    screen.CopyPage(0, 1);
    benchmark::DoNotOptimize(screen.page(1).data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextScreenCopyPage);

// An xterm as the program sees it under a UTF-8 locale; no cursor style, so
// that nothing here reaches terminfo.
terminal::TerminalCaps XtermCaps() {
  terminal::TerminalCaps caps;
  caps.colours = 256;
  caps.brightForeground = true;
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  return caps;
}

// The picture drawn on the screen's page 0 and already shown by the renderer.
struct ShownPicture {
  ShownPicture() : screen(BlankPage(), 1, 1), renderer(XtermCaps()) {
    const Picture picture = MakePicture();
    for (std::size_t i = 0; i < picture.glyphs.size(); ++i) {
      screen.SetColors(picture.foregrounds[i], picture.backgrounds[i]);
      screen.PutText(std::string_view(&picture.glyphs[i], 1));
    }
    screen.MoveCursor(12, 40);
    std::string out;
    renderer.Render(screen.TakeFrame(), out);
  }

  TextScreen screen;
  terminal::FrameRenderer renderer;
};

// The cost of the frame after one stamp: one cell and the cursor change. The
// cell alternates between two glyphs so that every frame has output. With
// `wholePage` the frame's damage is withheld and the renderer compares the
// whole page, as it does for a frame it cannot place.
void RenderOneCellChange(benchmark::State& state, bool wholePage) {
  ShownPicture shown;
  std::string out;
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    shown.screen.MoveCursor(12, 40);
    shown.screen.PutText(flip ? "X" : "O");
    Frame frame = shown.screen.TakeFrame();
    if (wholePage) frame.serial = 0;
    out.clear();
    shown.renderer.Render(frame, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (out.find(flip ? 'X' : 'O') == std::string::npos) state.SkipWithError("the cell was not sent");
}

void BM_RenderOneCellChange(benchmark::State& state) {
  RenderOneCellChange(state, false);
}
BENCHMARK(BM_RenderOneCellChange);

void BM_RenderOneCellChangeWholePageCompared(benchmark::State& state) {
  RenderOneCellChange(state, true);
}
BENCHMARK(BM_RenderOneCellChangeWholePageCompared);

}  // namespace
}  // namespace glyphsmith::console
