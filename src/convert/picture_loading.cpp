/*
 * Turns the first three lines of a picture file into cells, with a warning for each way the file
 * departs from the format. The three entry points differ only in where the bytes come from: each
 * hands ReadLayers a callable that supplies the next chunk. ReadLayers passes the chunks to a line
 * reader, fills in layers the file lacks, has CellsFromLayers build the cells and DefectWarnings
 * word the defects. Defects do not stop the loading; an overlong line or a failed read throws.
 */
#include "convert/picture_loading.h"

#include <array>
#include <string_view>

#include "convert/convert_failure.h"
#include "convert/input_file.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kCells = static_cast<std::size_t>(kPictureCells);

char Code(int colour) {
  return static_cast<char>(kPictureColourBase + colour);
}

struct LayerName {
  std::string_view name;
  std::string_view missingShown;
};
// In the order the lines have in the file; the index is shared with `slots` in ReadLayers and with
// LayerDefects::lengths.
constexpr std::array<LayerName, 3> kLayers = {{
    {"glyph layer", "blank"},
    {"foreground layer", "in colour 7"},
    {"background layer", "on colour 0"},
}};

}  // namespace

std::vector<std::string> DefectWarnings(const std::string& path, const LayerDefects& defects,
                                        int layersRead) {
  std::vector<std::string> warnings;
  for (std::size_t layer = 0; layer < kLayers.size(); ++layer) {
    const LayerName& named = kLayers[layer];
    const std::size_t length = defects.lengths[layer];
    std::string what;
    // Asked before the length, because a missing layer was filled with 1920 default bytes and
    // would pass as complete.
    if (static_cast<int>(layer) >= layersRead) {
      what = "the file has no " + std::string(named.name) + "; every cell is shown " +
             std::string(named.missingShown);
    } else if (length < kCells) {
      // The length is also the 0-based offset of the first cell not held: 100 bytes fill row 1 and
      // 20 cells of row 2, so the message names (2,21).
      what = "the " + std::string(named.name) + " holds " + std::to_string(length) +
             " of 1920 cells; the cells from " + CellName(length) + " on are shown " +
             std::string(named.missingShown);
    } else if (length > kCells) {
      what = "the " + std::string(named.name) + " holds " + std::to_string(length) +
             " bytes; those past the 1920th are not shown";
    }
    if (!what.empty()) warnings.push_back(path + ": " + what);
  }
  // A cell with both codes out of range counts in both numbers. firstOutOfRange is 0 without
  // defects too, so it means something only inside this check.
  const std::size_t outOfRange = defects.foregroundsOutOfRange + defects.backgroundsOutOfRange;
  if (outOfRange > 0) {
    warnings.push_back(
        path + ": " + std::to_string(defects.foregroundsOutOfRange) + " foreground and " +
        std::to_string(defects.backgroundsOutOfRange) +
        " background colour codes out of range, the first at " + CellName(defects.firstOutOfRange) +
        "; shown as the screen takes them: foreground modulo 16, blinking from 16 on, "
        "background modulo 8");
  }
  return warnings;
}

namespace {

// Reads the layers from `more`, which appends the next bytes of the file and
// is false once it has none.
template <typename More>
LoadedPicture ReadLayers(const std::string& name, More more) {
  PictureLineReader reader(kCells);
  std::array<std::string, kPictureLayerCount> kept;
  std::array<std::size_t, kPictureLayerCount> lengths{};
  std::size_t layersRead = 0;
  // Every byte read since the last line counts, zeros too, so neither a
  // file without line ends nor a sparse one is read without end.
  std::size_t readForLine = 0;
  std::string chunk;
  while (layersRead < kPictureLayerCount) {
    const LineStatus status = reader.Next(kept[layersRead]);
    if (status == LineStatus::kEnd) break;
    if (status == LineStatus::kLine) {
      lengths[layersRead++] = reader.lineLength();
      readForLine = 0;
      continue;
    }
    // Checked before each read, so a line may run past the limit by up to one chunk before it is
    // refused.
    if (readForLine > kMaxPictureLineBytes) {
      throw ConvertFailure(name + ": line " + std::to_string(layersRead + 1) + " is longer than " +
                           std::to_string(kMaxPictureLineBytes >> 20) +
                           " MiB of the file; not a picture");
    }
    chunk.clear();
    if (more(chunk)) {
      readForLine += chunk.size();
      reader.Append(chunk);
    } else {
      // After this the next call of Next can hand over a last line that has no line end.
      reader.Finish();
    }
  }

  // A line the file does not have leaves its layer as the editor starts it.
  PictureLayers layers{std::string(kCells, ' '), std::string(kCells, Code(7)),
                       std::string(kCells, Code(0))};
  std::array<std::string*, kPictureLayerCount> slots = {&layers.glyphs, &layers.foreCodes,
                                                        &layers.backCodes};
  for (std::size_t layer = 0; layer < layersRead; ++layer)
    *slots[layer] = std::move(kept[layer]);
  LayerDefects defects;
  // This sets the lengths from the strings held, at most 1920 each, so the true ones must be put
  // in afterwards: a line of 2000 bytes would otherwise give no warning.
  LoadedPicture loaded{CellsFromLayers(layers, &defects), {}};
  // Only the first 1920 bytes of a layer are held; its length is the file's.
  for (std::size_t layer = 0; layer < layersRead; ++layer)
    defects.lengths[layer] = lengths[layer];
  loaded.warnings = DefectWarnings(name, defects, static_cast<int>(layersRead));
  return loaded;
}

}  // namespace

// Reads only onwards, so a pipe will do. Nothing more is read once the third line is complete, so
// a long tail after it is no error.
LoadedPicture LoadPicture(const std::string& path) {
  InputFile file(path);
  return ReadLayers(file.name(),
                    [&](std::string& chunk) { return file.ReadMore(chunk, kReadChunk); });
}

// `more` gets an empty string and must return false in the end; returning true without adding
// bytes would loop forever, as the line limit counts only bytes received.
LoadedPicture ReadPictureFrom(const std::string& name,
                              const std::function<bool(std::string&)>& more) {
  return ReadLayers(name, more);
}

LoadedPicture ReadPictureBytes(const std::string& name, std::string_view bytes) {
  // `bytes` is captured by reference so that each call continues where the last one stopped.
  return ReadLayers(name, [&](std::string& chunk) {
    if (bytes.empty()) return false;
    const std::size_t n = std::min(bytes.size(), kReadChunk);
    chunk.assign(bytes.substr(0, n));
    bytes.remove_prefix(n);
    return true;
  });
}

}  // namespace glyphsmith::convert
