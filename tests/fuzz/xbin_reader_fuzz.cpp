// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "art/format_error.h"
#include "art/xbin_format.h"

using glyphsmith::art::FormatError;
using glyphsmith::art::kXBin512Characters;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadXBin;
using glyphsmith::art::WriteXBin;

namespace {

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives art of the size its header says, without the second set's bit; the
// art written as XBin reads back as it was, palette and font too, with
// nothing to warn about.
void Check(std::string_view file) {
  ReadArt xbin;
  try {
    xbin = ReadXBin(file);
  } catch (const FormatError&) {
    return;
  }
  if (xbin.art.cells.size() != xbin.art.width * xbin.art.height) std::abort();
  const bool secondSet = (static_cast<unsigned char>(file[10]) & kXBin512Characters) != 0;
  for (const auto& cell : xbin.art.cells) {
    if (secondSet && (cell.attr & 0x08) != 0) std::abort();
  }
  const ReadArt again = ReadXBin(WriteXBin(xbin.art).bytes);
  if (again.art.cells != xbin.art.cells || again.art.palette != xbin.art.palette ||
      again.art.font != xbin.art.font || again.art.iceColours != xbin.art.iceColours ||
      !again.warnings.empty()) {
    std::abort();
  }
}

}  // namespace

// The bytes as a whole file, and as what follows the magic, so that most
// inputs reach the header, the palette, the font and the runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(std::string("XBIN\x1a") + std::string(bytes));
  return 0;
}
