#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphsmith {

// A screen cell named by row and column, 1-based.
struct Position {
  std::int16_t row = 1;
  std::int16_t col = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

// The pen: colours, custom brush and typing mode.
struct PenState {
  std::int16_t foreground = 1;  // 0-15, or 16-31 for the blinking form of n - 16
  std::int16_t background = 0;  // 0-7
  std::uint8_t brush = 4;       // the character "c" stamps
  std::int16_t typing = 0;      // 1 while typing mode is on
};

// The picture in memory: three parallel layers of one byte per cell, row-major
// over rows 1-24. Colours are stored as the character 100 + colour so that the
// layers stay printable text. Normally each layer is exactly 1920 bytes; only a
// malformed picture file can leave one of another length.
struct Canvas {
  std::string glyphs;
  std::string foreCodes;
  std::string backCodes;
  friend bool operator==(const Canvas&, const Canvas&) = default;
};

// A picture kept whole (started with, saved or loaded), held so that the end
// can tell whether the canvas still is that picture. The first 1920 codes of
// each layer, all that drawing ever changes, are held as they are. What a
// malformed picture's layers have beyond them, which only a load or an import
// replaces, is held as its length and a digest, so that a picture of huge
// layers is not held twice.
class KeptPicture {
 public:
  void Keep(const Canvas& canvas);
  // Nothing kept yet holds no canvas.
  bool Holds(const Canvas& canvas) const;

 private:
  struct Layer {
    std::string head;
    std::size_t length = 0;
    std::size_t restDigest = 0;
  };
  std::array<Layer, 3> layers_;
  bool kept_ = false;
};

// The one state record of the running editor, shared by the dispatcher, the
// dialogs, the file commands and the error trap.
struct EditorState {
  std::string activityLabel = "pushing data into stack";
  Position startCursor;
  PenState pen;
  Canvas canvas;
  Position cursorMark;
  std::string lastKey;  // the key last polled, in key-string form
  bool cellDrawn = false;
  // The column where the paste being typed began: its lines start there. 0
  // while no paste is being typed, so that the keys going on with a paste that
  // was refused are dropped as well.
  std::int16_t pasteColumn = 0;
  // The picture as it was started with, last saved whole or last loaded
  // whole. A program that ends with another picture leaves a recovery copy.
  KeptPicture keptCanvas;
};

}  // namespace glyphsmith
