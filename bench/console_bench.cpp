#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "console/text_screen.h"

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

}  // namespace
}  // namespace glyphsmith::console
