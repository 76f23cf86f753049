#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/cell.h"
#include "console/frame.h"
#include "console/page_damage.h"

namespace glyphsmith::console {

// The text screen: four pages of 25 x 80 cells with a cursor each, written by
// the exact rules the editor relies on when it reads its picture back.
//
// Coordinates and wrap. Rows 1-25 and columns 1-80, 1-based. The cursor column
// may also be 81: a character was just written in column 80 and the move to
// the next row is deferred until the next character, a line break or a cursor
// move. While it is pending the cursor is seen on column 80, CursorCol reports
// 1 and CursorRow the row the next character would land on without scrolling.
// Line breaks scroll rows 1-24 only; a break on row 25 first moves to row 24.
//
// Every argument outside its range throws Failure(kIllegalFunctionCall) before
// anything changes. Writing never fails.
class TextScreen {
 public:
  // startPage and the start cursor are what the terminal showed. A start cursor
  // on row 25 is moved to row 24 and rows 1-24 scroll up by one before the first
  // operation other than CursorRow and CursorCol.
  TextScreen(const PageCells& startPage, int startRow, int startCol);

  void SetColors(int foreground, int background);
  void MoveCursor(int row, int col);
  // Visibility alone keeps the shape; a start line alone makes stop = start.
  void SetCursorShape(int visible, std::optional<int> start = std::nullopt,
                      std::optional<int> stop = std::nullopt);
  void PutText(std::string_view text);
  void PutLine(std::string_view text);
  // Stores every byte as its glyph, control codes too, with the deferred wrap
  // at column 80 but without PutText's fit rule (for the line editor's echo).
  void PutGlyphs(std::string_view glyphs);
  int CursorRow() const;
  int CursorCol() const;
  int CellChar(int row, int col);
  int CellAttr(int row, int col);
  void ClearScreen();
  void CopyPage(int from, int to);
  void SelectPages(int active, int visual);

  // --- For the console and the terminal, not part of the program's screen API.
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const { return attribute_; }
  int activePage() const { return active_; }
  int visualPage() const { return visual_; }
  bool cursorVisible() const { return cursorVisible_; }
  int shapeStart() const { return shapeStart_; }
  int shapeStop() const { return shapeStop_; }
  // The raw stored cursor column, 1-81.
  int rawCursorCol() const { return col_; }
  int rawCursorRow() const { return row_; }
  const PageCells& page(int n) const { return pages_[static_cast<std::size_t>(n)]; }
  // Counts every change the terminal could see; equal revisions mean equal frames.
  std::uint64_t revision() const { return revision_; }
  // The frame for the terminal: the visual page, its cursor, the bells rung
  // since the last call (which are then forgotten) and the cells that may
  // differ from the frame the last call returned.
  Frame TakeFrame();
  // Bells to add to the next frame (the keyboard's refusals ring it too).
  void RingBell() {
    ++bells_;
    ++revision_;
  }

 private:
  struct CursorPos {
    int row = 1;
    int col = 1;
  };

  void ApplyStartScroll();
  void WriteChar(std::uint8_t c);
  void StoreGlyph(std::uint8_t c);
  void StoreGlyphs(const std::uint8_t* glyphs, std::size_t count);
  void LineBreak();
  void ScrollWindow();
  void BlankActivePage();
  void Tab();
  void CursorHome();
  void CursorRight();
  void CursorLeft();
  void CursorUp();
  void CursorDown();
  Cell& At(int row, int col);
  void Touch() { ++revision_; }
  // Writes to the active page are damage only while it is the one shown.
  bool ActiveIsShown() const { return active_ == visual_; }

  std::array<PageCells, kPageCount> pages_{};
  std::array<CursorPos, kPageCount> pageCursors_{};
  int active_ = 0;
  int visual_ = 0;
  int row_ = 1;
  int col_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = 7;
  bool cursorVisible_ = false;
  int shapeStart_ = 7;
  int shapeStop_ = 8;
  bool startScrollPending_ = false;
  int bells_ = 0;
  std::uint64_t revision_ = 0;
  // What of the visual page may differ from the last frame taken: every write
  // to the visual page, a copy onto it and a change of visual page add to it.
  PageDamage damage_;
  std::uint64_t frameSerial_ = 0;  // of the last frame taken
};

}  // namespace glyphsmith::console
