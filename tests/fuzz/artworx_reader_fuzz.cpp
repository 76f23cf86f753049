// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "art/artworx_format.h"
#include "art/format_error.h"

using glyphsmith::art::FormatError;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadArtworx;
using glyphsmith::art::WriteArtworx;

namespace {

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives art whose cells fill its size; the art written without a warning
// reads back cell for cell.
void Check(std::string_view file) {
  ReadArt read;
  try {
    read = ReadArtworx(file);
  } catch (const FormatError&) {
    return;
  }
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  const auto written = WriteArtworx(read.art, std::string(4096, 'f'));
  if (!written.warnings.empty()) return;
  const ReadArt again = ReadArtworx(written.bytes);
  if (again.art.cells != read.art.cells || again.art.width != read.art.width) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
