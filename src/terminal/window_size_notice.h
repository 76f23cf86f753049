#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::terminal {

// Whether a terminal of cols x rows can show the whole 80 x 25 picture. A
// size of 0 means the terminal did not say (a pseudo-terminal nobody sized):
// it is taken to fit rather than hide the program behind a notice.
bool FitsPicture(int cols, int rows);

// One line of the notice, placed on the small terminal (1-based).
struct NoticeLine {
  int row = 1;
  int col = 1;
  std::string text;
  friend bool operator==(const NoticeLine&, const NoticeLine&) = default;
};

// The notice that stands in for the picture on a terminal too small for it:
// the message word-wrapped to the width, each line centred, the block centred
// vertically. It names the size needed and the size the terminal has; where
// the full wording does not fit, a shorter one that fits whole is used, and
// a size is never broken across lines. Only a window too small for the
// shortest wording has it split and its lines beyond the height left off.
std::vector<NoticeLine> LayoutSizeNotice(int cols, int rows);

// What clears the terminal and shows the notice, with the cursor hidden by
// `hideCursor` (terminfo civis, may be empty).
std::string SizeNoticeBytes(int cols, int rows, std::string_view hideCursor);

}  // namespace glyphsmith::terminal
