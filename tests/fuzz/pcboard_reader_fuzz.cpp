// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "art/format_error.h"
#include "art/pcboard_format.h"

using glyphsmith::art::FormatError;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadPcBoard;
using glyphsmith::art::WritePcBoard;

namespace {

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives art whose cells fill its size; the art written without a warning
// reads back cell for cell.
void Check(std::string_view file) {
  ReadArt read;
  try {
    read = ReadPcBoard(file);
  } catch (const FormatError&) {
    return;
  }
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  const auto written = WritePcBoard(read.art);
  if (!written.warnings.empty()) return;
  const ReadArt again = ReadPcBoard(written.bytes);
  if (again.art.cells != read.art.cells || again.art.width != read.art.width) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
