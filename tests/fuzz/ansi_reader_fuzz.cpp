// Built and run by scripts/run-fuzzers.sh.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "art/ansi_reader.h"
#include "art/ansi_writer.h"
#include "art/picture_cells.h"
#include "art/sauce_record.h"
#include "editor/canvas.h"

using glyphsmith::art::AnsiArt;
using glyphsmith::art::AnsiArtReader;
using glyphsmith::art::FindSauce;
using glyphsmith::art::FoundSauce;
using glyphsmith::art::IsAnsiControl;
using glyphsmith::art::kPictureCells;
using glyphsmith::art::kPictureColourBase;
using glyphsmith::art::LayersFromCells;
using glyphsmith::art::PictureLayers;
using glyphsmith::art::ReadAnsiArt;
using glyphsmith::art::SauceRecord;
using glyphsmith::art::WriteAnsiArt;

namespace {

bool CodesWithin(const std::string& layer, int highest) {
  for (char c : layer) {
    const int colour = static_cast<unsigned char>(c) - kPictureColourBase;
    if (colour < 0 || colour > highest) return false;
  }
  return true;
}

}  // namespace

// The art fed in pieces cut at sizes taken from the bytes themselves.
AnsiArt ReadInPieces(std::string_view file) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce ? std::optional<SauceRecord>(sauce->record) : std::nullopt);
  std::string_view art = sauce ? file.substr(0, sauce->artLength) : file;
  std::size_t cut = 0;
  while (!art.empty()) {
    const std::size_t piece = 1 + static_cast<unsigned char>(file[cut++ % file.size()]) % 17;
    reader.Feed(art.substr(0, piece));
    art.remove_prefix(std::min(piece, art.size()));
  }
  return reader.Finish();
}

// Whatever the bytes, the art is a picture the editor can load, the same
// whatever pieces it streams in, and written out and read again it comes
// back but for the glyphs a file cannot hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const AnsiArt art = ReadAnsiArt(file);

  const PictureLayers canvas = LayersFromCells(art.cells);
  const auto cells = static_cast<std::size_t>(kPictureCells);
  if (canvas.glyphs.size() != cells || canvas.foreCodes.size() != cells ||
      canvas.backCodes.size() != cells) {
    std::abort();
  }
  if (!CodesWithin(canvas.foreCodes, 31) || !CodesWithin(canvas.backCodes, 7)) std::abort();
  const AnsiArt streamed = ReadInPieces(file);
  if (streamed.cells != art.cells || streamed.firstCutRow != art.firstCutRow ||
      streamed.lastCutRow != art.lastCutRow || streamed.cutColumns != art.cutColumns ||
      streamed.darkenedBackgrounds != art.darkenedBackgrounds) {
    std::abort();
  }
  if (art.lastCutRow < art.firstCutRow || (art.firstCutRow != 0 && art.firstCutRow <= 24)) {
    std::abort();
  }

  const AnsiArt again = ReadAnsiArt(WriteAnsiArt(art.cells, {}).bytes);
  for (std::size_t i = 0; i < art.cells.size(); ++i) {
    const auto expected = IsAnsiControl(art.cells[i].ch)
                              ? glyphsmith::console::Cell{' ', art.cells[i].attr}
                              : art.cells[i];
    if (again.cells[i] != expected) std::abort();
  }
  return 0;
}
