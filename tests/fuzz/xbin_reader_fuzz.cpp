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
using glyphsmith::art::kXBinNonBlink;
using glyphsmith::art::ReadXBin;
using glyphsmith::art::WriteXBin;
using glyphsmith::art::XBinArt;
using glyphsmith::art::XBinWarnings;

namespace {

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives a picture whose attributes fit its mode; the picture written as XBin
// reads back cell for cell, with nothing to warn about.
void Check(std::string_view file) {
  XBinArt xbin;
  try {
    xbin = ReadXBin(file);
  } catch (const FormatError&) {
    return;
  }
  for (const auto& cell : xbin.art.cells) {
    if (xbin.header.Has(kXBinNonBlink) && (cell.attr & 0x80) != 0) std::abort();
    if (xbin.header.Has(kXBin512Characters) && (cell.attr & 0x08) != 0) std::abort();
  }
  XBinWarnings(xbin);

  const XBinArt again = ReadXBin(WriteXBin(xbin.art.cells, {}));
  if (again.art.cells != xbin.art.cells || !XBinWarnings(again).empty()) std::abort();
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
