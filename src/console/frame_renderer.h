#pragma once

#include <string>

#include "console/cell.h"
#include "console/frame.h"
#include "console/terminal_caps.h"

namespace glyphsmith::console {

// Turns frames into terminal output. It keeps a shadow of what the terminal
// shows and emits only the cells, cursor and modes that differ, so a redraw of
// an unchanged picture costs nothing. Cell bytes are always shown as glyphs:
// no byte of a cell ever reaches the terminal raw.
class FrameRenderer {
 public:
  explicit FrameRenderer(TerminalCaps caps);

  // Appends to `out` what brings the terminal from its shadow to `frame`,
  // including one bell per frame bell.
  void Render(const Frame& frame, std::string& out);
  // The terminal's content is unknown (start, resume, resize): the next Render
  // repaints everything.
  void Invalidate();

  const TerminalCaps& caps() const { return caps_; }

 private:
  TerminalCaps caps_;
  PageCells shadow_{};
  bool valid_ = false;
  int shownRow_ = 0;
  int shownCol_ = 0;
  bool shownVisible_ = false;
  int shownShape_ = -1;
  int sgrAttr_ = -1;  // attribute the terminal's SGR state matches, -1 unknown
};

}  // namespace glyphsmith::console
