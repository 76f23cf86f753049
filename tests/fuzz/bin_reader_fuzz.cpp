// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "art/bin_format.h"

using glyphsmith::art::BinArt;
using glyphsmith::art::BinArtWarnings;
using glyphsmith::art::ReadBin;
using glyphsmith::art::WriteBin;

// Whatever the bytes, they are some art; with iCE colours no cell keeps bit
// 7; and the picture written as .bin reads back cell for cell, with nothing
// to warn about.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const BinArt bin = ReadBin(file);
  if (bin.art.iceColours) {
    for (const auto& cell : bin.art.cells) {
      if ((cell.attr & 0x80) != 0) std::abort();
    }
  }
  if (bin.strayBytes >= 2 * bin.art.width) std::abort();
  BinArtWarnings(bin);

  const BinArt again = ReadBin(WriteBin(bin.art.cells, {}));
  if (again.art.cells != bin.art.cells || !BinArtWarnings(again).empty()) std::abort();
  return 0;
}
