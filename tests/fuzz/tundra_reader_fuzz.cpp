// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "art/format_error.h"
#include "art/tundra_format.h"

using glyphsmith::art::FormatError;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadTundra;
using glyphsmith::art::WriteTundra;

namespace {

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives art whose cells fill its size; the art written without a warning
// reads back cell for cell.
void Check(std::string_view file) {
  ReadArt read;
  try {
    read = ReadTundra(file);
  } catch (const FormatError&) {
    return;
  }
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  const auto written = WriteTundra(read.art);
  if (!written.warnings.empty()) return;
  const ReadArt again = ReadTundra(written.bytes);
  if (again.art.cells != read.art.cells || again.art.width != read.art.width) std::abort();
}

}  // namespace

// The bytes as a whole file, and as what follows the header's magic, so
// that most inputs reach the cells.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(std::string("\x18TUNDRA24") + std::string(bytes));
  return 0;
}
