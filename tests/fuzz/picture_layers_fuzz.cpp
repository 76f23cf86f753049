// Built and run by scripts/run-fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/picture_layers.h"
#include "files/picture_reader.h"

using glyphsmith::LineStatus;
using glyphsmith::PictureReader;
using glyphsmith::convert::PictureLayer;
using glyphsmith::convert::PictureLayerReader;

// Whatever the bytes and however they are cut, the converter's bounded
// reader gives the first three lines of the editor's reader, cut to what it
// keeps, with their whole lengths.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t keep = data[0] % 8;
  const std::size_t piece = 1 + data[0] / 8;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  PictureReader editor;
  editor.Append(file);
  editor.Finish();
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 3 && editor.Next(line) == LineStatus::kLine)
    lines.push_back(line);

  PictureLayerReader reader(keep, file.size() + 1);
  bool wanted = true;
  for (std::size_t at = 0; wanted && at < file.size(); at += piece)
    wanted = reader.Append(file.substr(at, piece));
  if (wanted) reader.Finish();
  const std::vector<PictureLayer>& layers = reader.layers();
  if (reader.tooLongLine() != 0 || layers.size() != lines.size()) std::abort();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].kept != lines[i].substr(0, keep) || layers[i].length != lines[i].size()) {
      std::abort();
    }
  }
  return 0;
}
