#pragma once

#include <cstddef>

#include "console/console.h"
#include "console/line_buffer.h"

namespace glyphsmith::console {

// Shows the line of one ReadLine call on the text screen: the echo in the
// current colours, the cursor on the edit position in the shape of the insert
// flag, and the rows the text wraps onto, scrolled in as it grows.
//
// Screen layout. Byte i of the text is in the cell (col0_ - 1 + i) places after
// column 1 of the text's first row, rows being 80 cells long. The first row is
// row0_. The later rows follow each other from row1_ on; row1_ is row0_ + 1
// except when the text starts on row 25, which never scrolls: there the second
// row comes in on row 24 by a scroll of rows 1-24, as any line break from row 25
// does. A row that would lie below row 24 is brought in by scrolling rows 1-24,
// which moves every row of the text in the window up by one. The rows never
// scroll back down, and the text with the edit position behind it (256 cells
// from column 80 at worst) spans at most 5 rows, so none leaves the window.
class LineEcho {
 public:
  // The text starts where the prompt has left the cursor, on an empty line.
  // The cursor is shown in the shape found, whatever its visibility was.
  LineEcho(Console& console, const LineBuffer& line);

  // Brings the screen up to date with one edit of the line.
  void Show(const LineChange& change);

  // Gives the cursor back the visibility and the shape found; insert is off.
  void Close();

 private:
  struct Place {
    int row;
    int col;
  };

  // Rewrites the text from byte `from` to its end, blanks the cells of the
  // bytes beyond it up to `oldLength`, and puts the cursor on the edit position.
  void Echo(std::size_t from, std::size_t oldLength);
  void MoveToEditPosition();
  // The cursor shows the insert flag: scan line 4 to the stop line while on,
  // the shape found at the call while off.
  void ShowInsert();

  std::size_t RowIndexOf(std::size_t i) const;
  int RowOf(std::size_t rowIndex) const;
  Place PlaceOf(std::size_t i) const;
  // Scrolls rows 1-24 until the row of byte position i is on screen.
  void BringIn(std::size_t i);
  void PlaceCursor();

  Console& console_;
  const LineBuffer& line_;
  bool insertShown_ = false;
  bool wasVisible_ = false;
  int normalStart_ = 0;
  int normalStop_ = 0;
  int row0_ = 1;
  int col0_ = 1;
  int row1_ = 2;
};

}  // namespace glyphsmith::console
