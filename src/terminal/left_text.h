#pragma once

#include <string>

#include "console/cell.h"

namespace glyphsmith::terminal {

// How the text left behind is written to the normal screen.
struct LeftTextForm {
  bool utf8 = true;  // glyphs in UTF-8; otherwise ASCII, '?' for the rest
  bool crlf = true;  // lines end in CR LF (the terminal does not add the CR)
};

// The alternate screen takes the final page with it when it is left. The text
// the program left there (nothing after a plain Esc, the error report after a
// quit from the error bar) is written again on the normal screen: the rows from
// the first to the last that hold anything but blanks, each without its
// trailing blanks, and down to the row above the cursor, so that the lines
// the program ended below its text (the empty line after the report) are
// ended there too. Nothing at all for a page of blanks.
std::string LeftText(const console::PageCells& cells, int cursorRow, LeftTextForm form);

}  // namespace glyphsmith::terminal
