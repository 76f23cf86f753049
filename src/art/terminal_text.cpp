#include "art/terminal_text.h"

#include "art/ansi_colours.h"
#include "console/cp437.h"

namespace glyphsmith::art {

namespace {

constexpr std::string_view kReset = "\x1b[0m";

void AppendSgr(std::string& out, std::uint8_t attr) {
  const int foreground = attr & 15;
  const int background = (attr >> 4) & 7;
  out += "\x1b[0";
  if ((attr & 128) != 0) out += ";5";
  out += ';';
  out += std::to_string((foreground >= 8 ? 90 : 30) + AnsiFromPc(foreground));
  out += ';';
  out += std::to_string(40 + AnsiFromPc(background));
  out += 'm';
}

// A blank on colour 0 shows nothing a terminal's own background does not.
bool ShowsNothing(console::Cell cell) {
  return (cell.ch == ' ' || cell.ch == 0) && (cell.attr & 0x70) == 0;
}

}  // namespace

std::string TerminalText(const PictureCells& cells, TextColours colours) {
  std::string out;
  for (int row = 1; row <= kPictureRows; ++row) {
    int shown = -1;
    int last = kPictureCols;
    while (last > 0 && ShowsNothing(cells[CellOffset(row, last)]))
      --last;
    for (int col = 1; col <= last; ++col) {
      const console::Cell cell = cells[CellOffset(row, col)];
      if (colours == TextColours::kSgr && cell.attr != shown) {
        AppendSgr(out, cell.attr);
        shown = cell.attr;
      }
      out += console::GlyphUtf8(cell.ch);
    }
    if (colours == TextColours::kSgr && shown != -1) out += kReset;
    out += '\n';
  }
  return out;
}

}  // namespace glyphsmith::art
