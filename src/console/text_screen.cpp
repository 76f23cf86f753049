#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "errors/failure.h"

namespace glyphsmith::console {

namespace {

constexpr int kMaxScanLine = 31;
constexpr int kPastEnd = kCols + 1;

// The codes that act instead of being stored; every other byte is a glyph.
constexpr std::array<bool, 256> kControlCodes = [] {
  std::array<bool, 256> table{};
  for (int code : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) {
    table[static_cast<std::size_t>(code)] = true;
  }
  return table;
}();

bool IsControl(std::uint8_t c) {
  return kControlCodes[c];
}

// Arguments are checked before anything changes, so a refused call leaves the
// screen exactly as it was (the pending start scroll included).
void Require(bool inRange) {
  if (!inRange) Fail(FailureCode::kIllegalFunctionCall);
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

void RequireCell(int row, int col) {
  Require(InRange(row, 1, kRows) && InRange(col, 1, kCols));
}

void RequirePage(int page) {
  Require(InRange(page, 0, kPageCount - 1));
}

}  // namespace

TextScreen::TextScreen(const PageCells& startPage, int startRow, int startCol) {
  for (PageCells& spare : pages_)
    spare = BlankPage();
  pages_[0] = startPage;
  row_ = std::clamp(startRow, 1, kRows);
  col_ = std::clamp(startCol, 1, kCols);
  if (row_ == kRows) {
    row_ = kWindowRows;
    startScrollPending_ = true;
  }
  // Whoever shows the first frame has seen none of it.
  damage_.AddAll();
}

void TextScreen::SetColors(int foreground, int background) {
  Require(ColoursInRange(foreground, background));
  ApplyStartScroll();
  foreground_ = foreground;
  background_ = background;
  attribute_ = AttributeFor(foreground, background);
}

void TextScreen::MoveCursor(int row, int col) {
  RequireCell(row, col);
  ApplyStartScroll();
  row_ = row;
  col_ = col;
  Touch();
}

void TextScreen::SetCursorShape(int visible, std::optional<int> start, std::optional<int> stop) {
  Require(InRange(visible, 0, 1));
  Require(!stop || start);
  Require(!start || InRange(*start, 0, kMaxScanLine));
  Require(!stop || InRange(*stop, 0, kMaxScanLine));
  ApplyStartScroll();
  cursorVisible_ = visible == 1;
  if (start) {
    shapeStart_ = *start;
    shapeStop_ = stop.value_or(*start);
  }
  Touch();
}

void TextScreen::PutText(std::string_view text) {
  ApplyStartScroll();
  if (text.empty()) return;
  // Fit rule: a text longer than the rest of the row starts on the next row,
  // counting every byte, control codes too.
  const std::size_t room = static_cast<std::size_t>(kPastEnd - col_);
  if (text.size() > room && col_ != 1) LineBreak();

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* const end = bytes + text.size();
  while (bytes != end) {
    const std::uint8_t* run = bytes;
    while (run != end && !IsControl(*run))
      ++run;
    if (run != bytes) {
      StoreGlyphs(bytes, static_cast<std::size_t>(run - bytes));
      bytes = run;
    }
    if (bytes != end) WriteChar(*bytes++);
  }
  Touch();
}

void TextScreen::PutLine(std::string_view text) {
  PutText(text);
  LineBreak();
  Touch();  // the break moves the cursor even after an empty text
}

void TextScreen::PutGlyphs(std::string_view glyphs) {
  ApplyStartScroll();
  if (glyphs.empty()) return;
  StoreGlyphs(reinterpret_cast<const std::uint8_t*>(glyphs.data()), glyphs.size());
  Touch();
}

int TextScreen::CursorRow() const {
  if (col_ != kPastEnd) return row_;
  return row_ < kWindowRows ? row_ + 1 : kWindowRows;
}

int TextScreen::CursorCol() const {
  return col_ == kPastEnd ? 1 : col_;
}

int TextScreen::CellChar(int row, int col) {
  RequireCell(row, col);
  ApplyStartScroll();
  // A stored 0 shows as an empty cell and reads back as a blank.
  const std::uint8_t ch = At(row, col).ch;
  return ch == 0 ? 32 : ch;
}

int TextScreen::CellAttr(int row, int col) {
  RequireCell(row, col);
  ApplyStartScroll();
  return At(row, col).attr;
}

void TextScreen::ClearScreen() {
  ApplyStartScroll();
  BlankActivePage();
  Touch();
}

void TextScreen::CopyPage(int from, int to) {
  RequirePage(from);
  RequirePage(to);
  ApplyStartScroll();
  if (from == to) return;
  pages_[static_cast<std::size_t>(to)] = pages_[static_cast<std::size_t>(from)];
  if (to == visual_) damage_.AddAll();
  Touch();
}

void TextScreen::SelectPages(int active, int visual) {
  RequirePage(active);
  RequirePage(visual);
  ApplyStartScroll();
  pageCursors_[static_cast<std::size_t>(active_)] = CursorPos{row_, col_};
  if (visual != visual_) damage_.AddAll();
  active_ = active;
  visual_ = visual;
  const CursorPos& resumed = pageCursors_[static_cast<std::size_t>(active_)];
  row_ = resumed.row;
  col_ = resumed.col;
  Touch();
}

Frame TextScreen::TakeFrame() {
  const CursorPos shown =
      active_ == visual_ ? CursorPos{row_, col_} : pageCursors_[static_cast<std::size_t>(visual_)];
  Frame frame;
  frame.cells = &pages_[static_cast<std::size_t>(visual_)];
  frame.cursorRow = shown.row;
  frame.cursorCol = std::min(shown.col, kCols);
  frame.cursorVisible = cursorVisible_;
  frame.shapeStart = shapeStart_;
  frame.shapeStop = shapeStop_;
  frame.bells = bells_;
  bells_ = 0;
  frame.serial = ++frameSerial_;
  frame.damage = damage_;
  damage_.Clear();
  return frame;
}

// The cursor was found on row 25: the screen scrolls once, as late as possible,
// so that the first reads of the cursor see the same row as everything after.
void TextScreen::ApplyStartScroll() {
  if (!startScrollPending_) return;
  startScrollPending_ = false;
  ScrollWindow();
  Touch();
}

void TextScreen::WriteChar(std::uint8_t c) {
  switch (c) {
    case 7:  // Bell; the cursor stays.
      RingBell();
      return;
    case 9:
      Tab();
      return;
    case 10:  // Line feed and carriage return both break the line.
    case 13:
      LineBreak();
      return;
    case 11:
      CursorHome();
      return;
    case 12:  // Form feed clears the whole page as ClearScreen does.
      BlankActivePage();
      return;
    case 28:
      CursorRight();
      return;
    case 29:
      CursorLeft();
      return;
    case 30:
      CursorUp();
      return;
    case 31:
      CursorDown();
      return;
    default:
      StoreGlyph(c);
      return;
  }
}

void TextScreen::StoreGlyph(std::uint8_t c) {
  StoreGlyphs(&c, 1);
}

// Glyphs go into the cells as row-sized blocks; the move to the next row is
// carried out only when another glyph follows a write in column 80.
void TextScreen::StoreGlyphs(const std::uint8_t* glyphs, std::size_t count) {
  while (count > 0) {
    if (col_ == kPastEnd) LineBreak();
    const std::size_t run = std::min(count, static_cast<std::size_t>(kPastEnd - col_));
    Cell* cell = &At(row_, col_);
    for (std::size_t i = 0; i < run; ++i)
      cell[i] = Cell{glyphs[i], attribute_};
    if (ActiveIsShown()) damage_.Add(row_, col_, col_ + static_cast<int>(run) - 1);
    col_ += static_cast<int>(run);
    glyphs += run;
    count -= run;
  }
}

// Column 1 of the next row; row 25 first becomes row 24, and a break on row 24
// scrolls the window. A pending wrap is this same break, not an extra one.
void TextScreen::LineBreak() {
  col_ = 1;
  if (row_ == kRows) row_ = kWindowRows;
  if (row_ == kWindowRows) {
    ScrollWindow();
  } else {
    ++row_;
  }
}

// Rows 2-24 move up one row; row 24 comes in blank in the current attribute.
// Row 25 is outside the window and never moves.
void TextScreen::ScrollWindow() {
  PageCells& page = pages_[static_cast<std::size_t>(active_)];
  Cell* const window = page.data();
  std::memmove(window, window + kCols, sizeof(Cell) * (kWindowRows - 1) * kCols);
  std::fill_n(window + CellOffset(kWindowRows, 1), kCols, Cell{32, attribute_});
  if (ActiveIsShown()) damage_.AddRows(1, kWindowRows);
}

// Every cell of rows 1-25 becomes a blank in the current attribute; cursor home.
void TextScreen::BlankActivePage() {
  pages_[static_cast<std::size_t>(active_)].fill(Cell{32, attribute_});
  if (ActiveIsShown()) damage_.AddAll();
  CursorHome();
}

// Code 9: blanks up to the next tab stop (columns 9, 17, ..., 81), at least one.
void TextScreen::Tab() {
  do {
    StoreGlyph(32);
  } while ((col_ - 1) % 8 != 0);
}

// Code 11: row 1, column 1.
void TextScreen::CursorHome() {
  row_ = 1;
  col_ = 1;
}

// Code 28: one column right; from column 80 or 81 to the next row's column 1,
// except on rows 24 and 25, where the cursor stays.
void TextScreen::CursorRight() {
  if (col_ < kCols) {
    ++col_;
  } else if (row_ < kWindowRows) {
    ++row_;
    col_ = 1;
  }
}

// Code 29: one column left; 81 goes to 80 of the same row; column 1 goes to
// column 80 of the row above, except on rows 1 and 25, where the cursor stays.
void TextScreen::CursorLeft() {
  if (col_ > 1) {
    --col_;
  } else if (row_ > 1 && row_ < kRows) {
    --row_;
    col_ = kCols;
  }
}

// Code 30: one row up, except on rows 1 and 25; the column stays.
void TextScreen::CursorUp() {
  if (row_ > 1 && row_ < kRows) --row_;
}

// Code 31: one row down, except on rows 24 and 25; the column stays.
void TextScreen::CursorDown() {
  if (row_ < kWindowRows) ++row_;
}

Cell& TextScreen::At(int row, int col) {
  return pages_[static_cast<std::size_t>(active_)][static_cast<std::size_t>(CellOffset(row, col))];
}

}  // namespace glyphsmith::console
