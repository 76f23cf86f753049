// Built and run by scripts/run-fuzzers.sh.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "art/ansi_reader.h"
#include "art/ansi_writer.h"
#include "art/format_error.h"
#include "art/sauce_record.h"

using glyphsmith::art::AnsiArtReader;
using glyphsmith::art::AnsiEncoding;
using glyphsmith::art::AnsiOptions;
using glyphsmith::art::AnsiWrap;
using glyphsmith::art::Art;
using glyphsmith::art::FindSauce;
using glyphsmith::art::FormatError;
using glyphsmith::art::FoundSauce;
using glyphsmith::art::IsAnsiControl;
using glyphsmith::art::kMaxArtCells;
using glyphsmith::art::ReadAnsiArt;
using glyphsmith::art::ReadArt;
using glyphsmith::art::WriteAnsiArt;

namespace {

// The art fed in pieces cut at sizes taken from the bytes themselves.
ReadArt ReadInPieces(std::string_view file, const AnsiOptions& options) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce, options);
  std::string_view art = sauce ? file.substr(0, sauce->artLength) : file;
  std::size_t cut = 0;
  while (!art.empty()) {
    const std::size_t piece = 1 + static_cast<unsigned char>(file[cut++ % file.size()]) % 17;
    reader.Feed(art.substr(0, piece));
    art.remove_prefix(std::min(piece, art.size()));
  }
  return reader.Finish();
}

}  // namespace

// The first byte chooses the rules (told or found) and a width; the rest is
// the file. Whatever the bytes, the reader either refuses art past its bound
// or gives art of the size it says, the same whatever pieces it streams in,
// whose rows a window of them gives alone; written out and read again it
// comes back but for the glyphs a file cannot hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  AnsiOptions options;
  options.wrap = static_cast<AnsiWrap>(data[0] % 3);
  options.encoding = static_cast<AnsiEncoding>(data[0] / 3 % 3);
  if (data[0] >= 128) options.width = 1 + data[0] % 64;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  ReadArt whole;
  try {
    whole = ReadAnsiArt(file, options);
  } catch (const FormatError&) {
    return 0;
  }
  const Art& art = whole.art;
  if (art.cells.size() != art.width * art.height || art.cells.size() > kMaxArtCells) std::abort();
  if (options.width && art.width != *options.width) std::abort();
  const ReadArt streamed = ReadInPieces(file, options);
  if (streamed.art != art || streamed.warnings != whole.warnings) std::abort();

  // A window of rows is those rows of the whole, the ones the art reaches.
  AnsiOptions windowed = options;
  windowed.firstRow = size % 5;
  windowed.rows = 1 + size % 7;
  const Art window = ReadAnsiArt(file, windowed).art;
  const std::size_t reached =
      art.height > windowed.firstRow ? std::min(windowed.rows, art.height - windowed.firstRow) : 0;
  if (window.height != reached || window.wholeHeight != art.height) std::abort();
  for (std::size_t i = 0; i < window.cells.size(); ++i) {
    if (window.cells[i] != art.cells[windowed.firstRow * art.width + i]) std::abort();
  }

  if (art.height == 0 || art.height > 65535) return 0;  // a SAUCE record holds no more
  const ReadArt again = ReadAnsiArt(WriteAnsiArt(art).bytes, {.width = {}, .wrap = options.wrap});
  if (again.art.width != art.width || again.art.height != art.height) std::abort();
  for (std::size_t i = 0; i < art.cells.size(); ++i) {
    const auto expected = IsAnsiControl(art.cells[i].ch)
                              ? glyphsmith::console::Cell{' ', art.cells[i].attr}
                              : art.cells[i];
    if (again.art.cells[i] != expected) std::abort();
  }
  return 0;
}
