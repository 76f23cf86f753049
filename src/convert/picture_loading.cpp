#include "convert/picture_loading.h"

#include <array>
#include <string_view>

#include "convert/input_file.h"
#include "files/picture_reader.h"

namespace glyphsmith::convert {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kCells = static_cast<std::size_t>(kCanvasCells);

struct LayerName {
  std::string_view name;
  std::string_view missingShown;
};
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
    if (static_cast<int>(layer) >= layersRead) {
      what = "the file has no " + std::string(named.name) + "; every cell is shown " +
             std::string(named.missingShown);
    } else if (length < kCells) {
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
  InputFile file(path, InputKind::kRegularOnly);
  PictureReader reader;
  Canvas canvas;
  ResetCanvas(canvas);
  std::array<std::string*, 3> layers = {&canvas.glyphs, &canvas.foreCodes, &canvas.backCodes};
  int layersRead = 0;
  std::string chunk;
  while (layersRead < 3) {
    std::string line;
    const LineStatus status = reader.Next(line);
    if (status == LineStatus::kEnd) break;
    if (status == LineStatus::kLine) {
      *layers[static_cast<std::size_t>(layersRead++)] = std::move(line);
      continue;
    }
    chunk.clear();
    if (file.ReadMore(chunk, kReadChunk)) {
      reader.Append(chunk);
    } else {
      reader.Finish();
    }
  }
  LayerDefects defects;
  LoadedPicture loaded{CellsFromLayers(canvas, &defects), {}};
  loaded.warnings = DefectWarnings(path, defects, layersRead);
  return loaded;
}

}  // namespace glyphsmith::convert
