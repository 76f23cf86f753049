#pragma once

// The check shared by the fuzz targets of the readers that are fed a file in
// pieces: whatever the bytes, the reader either refuses them with a
// FormatError or gives art whose cells fill its size; fed in pieces it
// refuses them alike or reads them alike; and the art written without a
// warning reads back cell for cell.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "art/art.h"
#include "art/format_error.h"
#include "art/sauce_record.h"

namespace glyphsmith::fuzz {

// `makeReader(sauce)` makes the streaming reader for the file's record, and
// may drop a record its format reads as art; `readWhole(bytes)` and
// `write(art)` are the format's whole-file reader and its writer.
template <typename MakeReader, typename ReadWhole, typename Write>
void CheckStreamedReader(std::string_view file, MakeReader makeReader, ReadWhole readWhole,
                         Write write) {
  // The file fed in pieces cut at sizes taken from the bytes themselves.
  const auto readInPieces = [&] {
    std::optional<art::FoundSauce> sauce = art::FindSauce(file);
    auto reader = makeReader(sauce);
    std::string_view bytes = sauce ? file.substr(0, sauce->artLength) : file;
    std::size_t cut = 0;
    while (!bytes.empty()) {
      const std::size_t piece = 1 + static_cast<unsigned char>(file[cut++ % file.size()]) % 17;
      reader.Feed(bytes.substr(0, piece));
      bytes.remove_prefix(std::min(piece, bytes.size()));
    }
    return reader.Finish();
  };

  art::ReadArt read;
  try {
    read = readWhole(file);
  } catch (const art::FormatError& error) {
    try {
      readInPieces();
    } catch (const art::FormatError& again) {
      if (std::string_view(again.what()) == error.what()) return;
    }
    std::abort();
  }
  const art::ReadArt streamed = readInPieces();
  if (streamed.art != read.art || streamed.warnings != read.warnings) std::abort();
  if (read.art.cells.size() != read.art.width * read.art.height) std::abort();
  const auto written = write(read.art);
  if (!written.warnings.empty()) return;
  const art::ReadArt again = readWhole(written.bytes);
  if (again.art.cells != read.art.cells || again.art.width != read.art.width) std::abort();
}

}  // namespace glyphsmith::fuzz
