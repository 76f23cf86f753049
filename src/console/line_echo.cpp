#include "console/line_echo.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/cell.h"

namespace glyphsmith::console {

namespace {

constexpr int kInsertShapeStart = 4;

}  // namespace

LineEcho::LineEcho(Console& console, const LineBuffer& line) : console_(console), line_(line) {
  const TextScreen& screen = console_.screen();
  wasVisible_ = screen.cursorVisible();
  normalStart_ = screen.shapeStart();
  normalStop_ = screen.shapeStop();

  // A prompt that ends in column 80 leaves edit position 0 in column 81,
  // which moves to column 1 of the next row at once; this is one line break.
  if (screen.rawCursorCol() > kCols) console_.PutLine("");
  row0_ = screen.rawCursorRow();
  col0_ = screen.rawCursorCol();
  // From row 25 the next row is row 24 after a scroll: it starts as "row 25".
  row1_ = row0_ == kRows ? kRows : row0_ + 1;

  console_.SetCursorShape(1);
}

void LineEcho::Show(const LineChange& change) {
  if (change.rewriteFrom) Echo(*change.rewriteFrom, change.oldLength);
  if (change.moved) MoveToEditPosition();
  ShowInsert();
  if (change.refused) console_.Beep();
}

void LineEcho::Close() {
  console_.SetCursorShape(wasVisible_ ? 1 : 0, normalStart_, normalStop_);
}

void LineEcho::Echo(std::size_t from, std::size_t oldLength) {
  const std::string& text = line_.text();
  const std::size_t length = text.size();
  // The last byte and the edit position must be on rows of the window.
  BringIn(std::max(line_.pos(), length == 0 ? 0 : length - 1));
  const std::size_t end = std::max(length, oldLength);
  std::string shown = text.substr(from);
  shown.resize(end - from, ' ');
  std::size_t i = from;
  std::size_t done = 0;
  while (done < shown.size()) {
    const Place at = PlaceOf(i);
    const std::size_t run =
        std::min(shown.size() - done, static_cast<std::size_t>(kCols + 1 - at.col));
    console_.MoveCursor(at.row, at.col);
    console_.PutGlyphs(std::string_view(shown).substr(done, run));
    i += run;
    done += run;
  }
  PlaceCursor();
}

void LineEcho::MoveToEditPosition() {
  BringIn(line_.pos());
  PlaceCursor();
}

void LineEcho::ShowInsert() {
  if (line_.insert() == insertShown_) return;
  insertShown_ = line_.insert();
  if (insertShown_) {
    console_.SetCursorShape(1, kInsertShapeStart, normalStop_);
  } else {
    console_.SetCursorShape(1, normalStart_, normalStop_);
  }
}

std::size_t LineEcho::RowIndexOf(std::size_t i) const {
  return (static_cast<std::size_t>(col0_ - 1) + i) / kCols;
}

int LineEcho::RowOf(std::size_t rowIndex) const {
  return rowIndex == 0 ? row0_ : row1_ + static_cast<int>(rowIndex) - 1;
}

LineEcho::Place LineEcho::PlaceOf(std::size_t i) const {
  const std::size_t cell = static_cast<std::size_t>(col0_ - 1) + i;
  return Place{RowOf(cell / kCols), static_cast<int>(cell % kCols) + 1};
}

void LineEcho::BringIn(std::size_t i) {
  const std::size_t rowIndex = RowIndexOf(i);
  if (rowIndex == 0) return;
  while (RowOf(rowIndex) > kWindowRows) {
    // A line break on row 24 is the scroll of rows 1-24, in the current
    // colours; the cursor is placed again afterwards.
    console_.MoveCursor(kWindowRows, 1);
    console_.PutLine("");
    --row1_;
    if (row0_ != kRows) --row0_;
  }
}

void LineEcho::PlaceCursor() {
  const Place at = PlaceOf(line_.pos());
  console_.MoveCursor(at.row, at.col);
}

}  // namespace glyphsmith::console
