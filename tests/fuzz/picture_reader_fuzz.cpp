// Built and run by scripts/run-fuzzers.sh.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "art/picture_lines.h"

using glyphsmith::art::IsSavedPictureShape;
using glyphsmith::art::kPictureFileLength;
using glyphsmith::art::kPictureLayerCount;
using glyphsmith::art::LineStatus;
using glyphsmith::art::PictureLineReader;
using glyphsmith::art::SavedPictureLayer;

namespace {

// The reading rules once more, the plain way, over the whole file.
std::vector<std::string> ExpectedLines(std::string_view file) {
  std::vector<std::string> lines;
  if (IsSavedPictureShape(file)) {
    for (std::size_t layer = 0; layer < kPictureLayerCount; ++layer) {
      lines.emplace_back(SavedPictureLayer(file, layer));
    }
    return lines;
  }
  const std::size_t end = std::min(file.find('\x1a'), file.size());
  std::size_t i = 0;
  while (i < end) {
    std::string line;
    for (; i < end && file[i] != '\r'; ++i) {
      if (file[i] != '\0') line += file[i];
    }
    lines.push_back(line);
    if (i == end) break;
    std::size_t next = i + 1;
    while (next < end && file[next] == '\0')
      ++next;
    i = next < end && file[next] == '\n' ? next + 1 : next;
  }
  return lines;
}

}  // namespace

// The first byte sets the size of the pieces the rest is fed in, so that line
// ends and the look-ahead after a carriage return fall across pieces; how
// much of a line is kept (all of it, as the editor reads, or a few bytes, as
// the converter does); and whether more zeros than a saved picture has bytes
// come first, so that the reader holds runs of zeros as one zero, with a byte
// 0 that starts a piece then standing for a run of 2^40.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} % 16 + 1;
  const bool longRuns = (data[0] & 16) != 0;
  const std::size_t keep = data[0] < 128 ? std::string::npos : (data[0] >> 5) - 4;
  std::string owned(longRuns ? kPictureFileLength + 1 : 0, '\0');
  owned.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view file(owned);
  const bool saved = IsSavedPictureShape(file);

  PictureLineReader reader(keep);
  std::vector<std::size_t> lengths;
  std::vector<std::string> lines;
  std::size_t fed = 0;
  std::size_t taken = 0;
  bool finished = false;
  for (;;) {
    std::string line = "\x01untouched";
    const LineStatus status = reader.Next(line);
    if (status == LineStatus::kLine) {
      taken += line.size();
      if (taken > file.size()) std::abort();
      // Only the positional read keeps a line end inside a line.
      if (!saved && line.find_first_of(std::string_view("\r\0\x1a", 3)) != std::string::npos) {
        std::abort();
      }
      if (line.size() > keep) std::abort();
      lines.push_back(line);
      lengths.push_back(reader.lineLength());
      continue;
    }
    if (line != "\x01untouched") std::abort();
    if (status == LineStatus::kEnd) break;
    if (finished) std::abort();  // asks for more once told there is none
    if (fed < file.size()) {
      const std::size_t n = std::min(piece, file.size() - fed);
      if (longRuns && fed > 0 && file[fed] == '\0') {
        reader.AppendZeros(std::uint64_t{1} << 40);
        reader.Append(file.substr(fed + 1, n - 1));
      } else {
        reader.Append(file.substr(fed, n));
      }
      fed += n;
    } else {
      reader.Finish();
      finished = true;
    }
  }
  std::string line;
  if (reader.Next(line) != LineStatus::kEnd) std::abort();
  const std::vector<std::string> expected = ExpectedLines(file);
  if (lines.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != expected[i].substr(0, keep) || lengths[i] != expected[i].size()) std::abort();
  }
  return 0;
}
