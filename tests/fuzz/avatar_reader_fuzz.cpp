// Built and run by scripts/run-fuzzers.sh.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "art/avatar_format.h"
#include "art/format_error.h"
#include "art/sauce_record.h"

using glyphsmith::art::AvatarReader;
using glyphsmith::art::FindSauce;
using glyphsmith::art::FormatError;
using glyphsmith::art::FoundSauce;
using glyphsmith::art::ReadArt;
using glyphsmith::art::ReadAvatar;
using glyphsmith::art::WriteAvatar;

namespace {

// The file fed in pieces cut at sizes taken from the bytes themselves.
ReadArt ReadInPieces(std::string_view file) {
  std::optional<FoundSauce> sauce = FindSauce(file);
  AvatarReader reader{sauce, std::nullopt};
  std::string_view art = sauce ? file.substr(0, sauce->artLength) : file;
  std::size_t cut = 0;
  while (!art.empty()) {
    const std::size_t piece = 1 + static_cast<unsigned char>(file[cut++ % file.size()]) % 17;
    reader.Feed(art.substr(0, piece));
    art.remove_prefix(std::min(piece, art.size()));
  }
  return reader.Finish();
}

// Whatever the bytes, the reader either refuses them with a FormatError or
// gives art whose cells fill its size, and fed in pieces it refuses them or
// reads them alike; the art written without a warning reads back cell for
// cell.
void Check(std::string_view file) {
  ReadArt read;
  try {
    read = ReadAvatar(file);
  } catch (const FormatError& error) {
    try {
      ReadInPieces(file);
    } catch (const FormatError& again) {
      if (std::string_view(again.what()) == error.what()) return;
    }
    std::abort();
  }
  const ReadArt streamed = ReadInPieces(file);
  if (streamed.art != read.art || streamed.warnings != read.warnings) std::abort();
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  const auto written = WriteAvatar(read.art);
  if (!written.warnings.empty()) return;
  const ReadArt again = ReadAvatar(written.bytes);
  if (again.art.cells != read.art.cells || again.art.width != read.art.width) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
