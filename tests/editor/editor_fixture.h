#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "editor/key_dispatcher.h"
#include "editor/status_line.h"
#include "errors/step.h"
#include "support/fake_terminal.h"

namespace glyphsmith::testing {

// Stands in for the error trap: notes each code and, like the bar, may leave
// another key in lastKey before the interrupted work goes on.
class RecordingFailures final : public FailureHandler {
 public:
  void HandleFailure(int code) override {
    codes.push_back(code);
    if (onFailure) onFailure();
  }
  std::vector<int> codes;
  std::function<void()> onFailure;
};

// The editor as start-up leaves it (blank canvas in 7 on 0, screen cleared in
// 1 on 0, status line drawn, cursor on (1, 1) in the pen colours), with every
// failure recorded. A test that expects failures says so; any other failure
// fails the test.
class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : console_(terminal_), editor_(console_), trap_(failures_) {
    ResetCanvas(state().canvas);
    console_.SetColors(1, 0);
    console_.CopyPage(0, 2);
    console_.ClearScreen();
    DrawStatusLine(console_, state().pen);
    console_.MoveCursor(1, 1);
    console_.SetCursorShape(1, 7, 8);
    console_.SetColors(state().pen.foreground, state().pen.background);
  }

  void TearDown() override { EXPECT_EQ(failures_.codes, expectedFailures_); }

  EditorState& state() { return editor_.state; }
  Canvas& canvas() { return editor_.state.canvas; }
  void ExpectFailures(std::vector<int> codes) { expectedFailures_ = std::move(codes); }

  // One key through the dispatcher, as the main loop hands it over.
  void Dispatch(const std::string& key) {
    state().lastKey = key;
    DispatchKey(editor_);
    EXPECT_FALSE(state().cellDrawn)
        << "cellDrawn left raised by key " << ::testing::PrintToString(key);
  }
  void DispatchEach(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      Dispatch(key);
  }

  void MoveTo(int row, int col) { console_.MoveCursor(row, col); }
  Position Cursor() const {
    return {static_cast<std::int16_t>(console_.CursorRow()),
            static_cast<std::int16_t>(console_.CursorCol())};
  }
  int Char(int row, int col) { return console_.CellChar(row, col); }
  int Attr(int row, int col) { return console_.CellAttr(row, col); }
  const console::PageCells& Screen() const { return console_.screen().page(0); }
  static const console::Cell& CellAt(const console::PageCells& page, int row, int col) {
    return page[static_cast<std::size_t>(console::CellOffset(row, col))];
  }

  // Canvas bytes of cell (row, col) as unsigned codes.
  int StoredGlyph(int row, int col) {
    return static_cast<unsigned char>(canvas().glyphs[Offset(row, col)]);
  }
  int ForeCode(int row, int col) {
    return static_cast<unsigned char>(canvas().foreCodes[Offset(row, col)]);
  }
  int BackCode(int row, int col) {
    return static_cast<unsigned char>(canvas().backCodes[Offset(row, col)]);
  }
  void StoreCell(int row, int col, int glyph, int foreground, int background) {
    canvas().glyphs[Offset(row, col)] = static_cast<char>(glyph);
    canvas().foreCodes[Offset(row, col)] = static_cast<char>(kColourCodeBase + foreground);
    canvas().backCodes[Offset(row, col)] = static_cast<char>(kColourCodeBase + background);
  }

  static std::size_t Offset(int row, int col) {
    return static_cast<std::size_t>(CellIndex(row, col) - 1);
  }
  static int AttrOf(int foreground, int background) {
    return 16 * (background % 8) + foreground % 16 + (foreground >= 16 ? 128 : 0);
  }

  RecordingFailures failures_;
  std::vector<int> expectedFailures_;
  FakeTerminal terminal_;
  console::Console console_;
  Editor editor_;
  ScopedFailureHandler trap_;
};

}  // namespace glyphsmith::testing

namespace glyphsmith {
// Found by the test framework's printer through argument-dependent lookup.
inline void PrintTo(const Position& p, std::ostream* out) {
  *out << "(" << p.row << ", " << p.col << ")";
}
}  // namespace glyphsmith
