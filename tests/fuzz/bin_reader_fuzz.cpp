// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "art/bin_format.h"
#include "art/format_error.h"

using glyphsmith::art::FormatError;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadBin;
using glyphsmith::art::WriteBin;

// Whatever the bytes, they are some art of the size they say, and the art
// written as .bin reads back cell for cell, with nothing to warn about.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const ReadArt read = ReadBin(file);
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  ReadArt again;
  try {
    again = ReadBin(WriteBin(read.art).bytes);
  } catch (const FormatError&) {
    if (read.art.width <= 510) std::abort();  // only a width .bin cannot hold is refused
    return 0;
  }
  if (read.art.width % 2 != 0) return 0;  // a column was added, as it warned
  if (again.art.cells != read.art.cells || again.art.iceColours != read.art.iceColours ||
      !again.warnings.empty()) {
    std::abort();
  }
  return 0;
}
