#pragma once

// What the terminal figures look for on the editor's screen.

#include <string>

#include "e2e/pty_session.h"

namespace glyphsmith::e2e {

// Row 25 of the first frame: the title with the typing mark (blank) at 40, the
// swatch (character 223) at 41 and the brush (character 4) at 42.
inline const std::string kFirstStatusRow = "Glyphsmith v1.0" + std::string(25, ' ') +
                                           "\u2580\u2666" + std::string(10, ' ') +
                                           "Press F1 for help, Esc exits";

// Row 25 holds every glyph of the status line, in 14 on 1 at both ends, and
// the brush mark, the last mark drawn at start-up, in its place.
inline bool FirstFrameComplete(const PtySession& s) {
  return s.Text(25, 1, 80) == kFirstStatusRow && s.Cell(25, 1).bg == 1 && s.Cell(25, 80).bg == 1 &&
         s.Cell(25, 80).fg == 14;
}

}  // namespace glyphsmith::e2e
