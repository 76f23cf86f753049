/*
 * Reads a picture file in chunks through PictureLayerReader, lays the lines it found over a reset
 * canvas and turns that into cells. Departures from the format become warnings beside the picture,
 * while an unreadable input or an overlong line throws instead.
 */
#include "convert/picture_loading.h"

#include <array>
#include <string_view>

#include "convert/convert_failure.h"
#include "convert/input_file.h"
#include "convert/picture_layers.h"

namespace glyphsmith::convert {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kCells = static_cast<std::size_t>(kCanvasCells);

struct LayerName {
  std::string_view name;
  std::string_view missingShown;
};
// In the order of LayerDefects::lengths and of the canvas pointers in LoadPicture; the index ties
// them together.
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
    // Tested before the length, which says nothing about the file when the layer is absent. An
    // empty line still counts as read and is reported as holding 0 cells.
    if (static_cast<int>(layer) >= layersRead) {
      what = "the file has no " + std::string(named.name) + "; every cell is shown " +
             std::string(named.missingShown);
    } else if (length < kCells) {
      // A length of 1900 is also the offset of the first cell not covered, named (24,61).
      what = "the " + std::string(named.name) + " holds " + std::to_string(length) +
             " of 1920 cells; the cells from " + CellName(length) + " on are shown " +
             std::string(named.missingShown);
    } else if (length > kCells) {
      what = "the " + std::string(named.name) + " holds " + std::to_string(length) +
             " bytes; those past the 1920th are not shown";
    }
    if (!what.empty()) warnings.push_back(path + ": " + what);
  }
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

LoadedPicture LoadPicture(const std::string& path) {
  InputFile file(path);
  PictureLayerReader reader(kCells, kMaxPictureLineBytes);
  std::string chunk;
  bool wanted = true;
  // Ends at the end of the input or as soon as the reader wants no more, so bytes after the third
  // line are not read to the end.
  while (wanted) {
    chunk.clear();
    if (!file.ReadMore(chunk, kReadChunk)) break;
    wanted = reader.Append(chunk);
  }
  // Needed even for a complete picture: the reader holds back a file no longer than the saved
  // shape until it knows that the input has ended. Finishing can also find a line too long, so
  // that check comes after.
  if (wanted) reader.Finish();
  if (reader.tooLongLine() != 0) {
    throw ConvertFailure(file.name() + ": line " + std::to_string(reader.tooLongLine()) +
                         " is longer than " + std::to_string(kMaxPictureLineBytes >> 20) +
                         " MiB of the file; not a picture");
  }

  Canvas canvas;
  ResetCanvas(canvas);
  std::array<std::string*, 3> layers = {&canvas.glyphs, &canvas.foreCodes, &canvas.backCodes};
  const std::vector<PictureLayer>& read = reader.layers();
  // The reader stops at three lines, which keeps the index within the pointers. A layer the file
  // lacks stays as ResetCanvas left it.
  for (std::size_t layer = 0; layer < read.size(); ++layer)
    *layers[layer] = read[layer].kept;
  // CellsFromLayers fills in the range counts and the lengths of the kept bytes. Without the
  // overwrite below, a line of 2000 bytes would count as 1920 and give no warning.
  LayerDefects defects;
  LoadedPicture loaded{CellsFromLayers(canvas, &defects), {}};
  // Only the first 1920 bytes of a layer are held; its length is the file's.
  for (std::size_t layer = 0; layer < read.size(); ++layer)
    defects.lengths[layer] = read[layer].length;
  loaded.warnings = DefectWarnings(file.name(), defects, static_cast<int>(read.size()));
  return loaded;
}

}  // namespace glyphsmith::convert
