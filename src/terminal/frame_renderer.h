#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cell.h"
#include "console/frame.h"
#include "terminal/terminal_caps.h"

namespace glyphsmith::terminal {

// Turns frames into terminal output. It keeps a shadow of what the terminal
// shows and emits only the cells, cursor and modes that differ, so a redraw of
// an unchanged picture costs nothing. When a frame follows the one rendered
// last, only the cells in its damage are compared with the shadow; the output
// is the same byte for byte as a comparison of the whole page, since every
// other cell already equals its shadow. Cell bytes are always shown as glyphs:
// no byte of a cell ever reaches the terminal raw.
class FrameRenderer {
 public:
  explicit FrameRenderer(TerminalCaps caps);

  // Appends to `out` what brings the terminal from its shadow to `frame`,
  // including one bell per frame bell (at most three, so that a burst of
  // bells is heard as a burst and not as seconds of ringing).
  void Render(const console::Frame& frame, std::string& out);
  // The terminal's content is unknown (start, resume, resize): the next Render
  // repaints everything.
  void Invalidate();

  const TerminalCaps& caps() const { return caps_; }

 private:
  // What one cell byte puts on the wire: UTF-8, or one printable ASCII byte
  // that is shown from the line-drawing set when `lineDrawing` is set.
  struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    bool lineDrawing = false;
  };

  void PaintCells(const console::Frame& frame, std::string& out);
  // Cells [begin, end) of one row, each written when `all` or when it differs
  // from the shadow.
  void PaintRun(const console::PageCells& cells, std::size_t begin, std::size_t end, bool all,
                bool& lineDrawing, std::string& out);
  void PlaceCursor(const console::Frame& frame, std::string& out);

  TerminalCaps caps_;
  std::array<Glyph, 256> glyphs_{};
  std::array<std::string, 256> sgr_{};  // by attribute byte
  std::string shapeUnderline_;          // cursorStyle expanded, empty when not understood
  std::string shapeBlock_;
  console::PageCells shadow_{};
  bool valid_ = false;
  // The serial of the frame the shadow holds, 0 when it holds none that a
  // frame's damage could refer to.
  std::uint64_t shadowSerial_ = 0;
  // The terminal's cursor: where it is (0: unknown, after writing column 80
  // or before the first frame), whether it is shown and which shape it has.
  int shownRow_ = 0;
  int shownCol_ = 0;
  bool shownVisible_ = false;
  bool visibilityKnown_ = false;
  int shownShape_ = -1;
  int sgrAttr_ = -1;  // attribute the terminal's SGR state matches, -1 unknown
};

}  // namespace glyphsmith::terminal
