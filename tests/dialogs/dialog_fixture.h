#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "editor/editor.h"
#include "editor/status_line.h"
#include "errors/step.h"
#include "support/fake_terminal.h"

namespace glyphsmith::dialog_testing {

using testing::FakeTerminal;
namespace key = testing::key;

struct CursorAt {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorAt&, const CursorAt&) = default;
  friend std::ostream& operator<<(std::ostream& out, const CursorAt& at) {
    return out << "(" << at.row << "," << at.col << ")";
  }
};

// A FakeTerminal that notes where the cursor is seen each time the program
// waits for keys. With one key per Later batch, entry i is the cursor before
// key i was delivered, that is after the keys before it were handled.
class CursorTracingTerminal final : public console::Terminal {
 public:
  explicit CursorTracingTerminal(console::PageCells start) : fake(start) {}

  StartState Start() override { return fake.Start(); }
  void Show(const console::Frame& frame) override { fake.Show(frame); }
  void End(const console::Frame& frame) override { fake.End(frame); }
  void TakeKeys(std::vector<std::string>& presses) override { fake.TakeKeys(presses); }
  void AwaitKeys() override {
    cursorAtWait.push_back({fake.shownFrame().cursorRow, fake.shownFrame().cursorCol});
    fake.AwaitKeys();
  }

  // Each key in a batch of its own, as if pressed one by one while the program waits.
  void PressLater(const std::vector<std::string>& keys) {
    for (const std::string& k : keys)
      fake.Later({k});
  }

  FakeTerminal fake;
  std::vector<CursorAt> cursorAtWait;
};

class RecordingFailures : public FailureHandler {
 public:
  void HandleFailure(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

// A picture in every character and colour, so that any cell a dialog forgets
// to restore shows.
inline console::PageCells PatternPage() {
  console::PageCells page;
  for (int i = 0; i < console::kCellCount; ++i) {
    page[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(33 + (i * 7) % 90),
                                         static_cast<std::uint8_t>((i * 13) % 256)};
  }
  return page;
}

inline std::string GlyphsAt(const console::PageCells& page, int row, int col, int count) {
  std::string out;
  for (int c = col; c < col + count; ++c)
    out += console::GlyphUtf8(page[static_cast<std::size_t>(console::CellOffset(row, c))].ch);
  return out;
}

inline std::vector<int> AttrsAt(const console::PageCells& page, int row, int col, int count) {
  std::vector<int> out;
  for (int c = col; c < col + count; ++c)
    out.push_back(page[static_cast<std::size_t>(console::CellOffset(row, c))].attr);
  return out;
}

inline const console::Cell& CellOf(const console::PageCells& page, int row, int col) {
  return page[static_cast<std::size_t>(console::CellOffset(row, col))];
}

// Every cell of `now` outside the rectangle equals `before`.
inline void ExpectSameOutside(const console::PageCells& now, const console::PageCells& before,
                              int top, int left, int bottom, int right) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col) {
      if (row >= top && row <= bottom && col >= left && col <= right) continue;
      ASSERT_EQ(CellOf(now, row, col), CellOf(before, row, col))
          << "outside the panel at (" << row << "," << col << ")";
    }
  }
}

// The editor as the main loop leaves it between two keys: a picture on rows
// 1-24, the status line, the pen colours current, all four traps armed, and
// handlers that only note that they ran. Table-driven tests make one per case.
struct DialogWorld {
  static constexpr CursorAt kEntryCursor{12, 40};  // inside every dialog's panel
  static constexpr Position kMark{3, 7};

  DialogWorld() {
    DrawStatusLine(con, editor.state.pen);
    con.MoveCursor(kEntryCursor.row, kEntryCursor.col);
    editor.state.cursorMark = kMark;
    for (int n = 1; n <= 4; ++n) {
      con.EnableKeyTrap(n);
      con.SetKeyTrapHandler(n, [this, n] { trapsRun.push_back(n); });
    }
  }

  void SetPen(int foreground, int background) {
    editor.state.pen.foreground = static_cast<std::int16_t>(foreground);
    editor.state.pen.background = static_cast<std::int16_t>(background);
    con.SetColors(foreground, background);
  }

  // Opens dialog n the way the main loop does: F1-F4 pressed, trap serviced.
  void OpenThroughTrap(int n, std::function<void(Editor&)> dialog) {
    con.SetKeyTrapHandler(n, [this, dialog] { dialog(editor); });
    term.fake.Press(key::Extended(58 + n));
    con.ServiceKeyTraps();
    con.SetKeyTrapHandler(n, [this, n] { trapsRun.push_back(n); });
  }

  // All four traps armed, none pressed: each press of F1-F4 runs its handler
  // and none reaches the type-ahead.
  void ExpectAllTrapsArmed() {
    trapsRun.clear();
    for (int n = 1; n <= 4; ++n)
      term.fake.Press(key::Extended(58 + n));
    for (int n = 1; n <= 5; ++n)
      con.ServiceKeyTraps();
    EXPECT_EQ(trapsRun, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(con.PollKey(), "");
  }

  // Every cell of page 0 equals `before`, except the status-line cell `exceptCol`.
  void ExpectScreenAsBefore(const console::PageCells& before, int exceptCol = 0) {
    const console::PageCells& now = con.screen().page(0);
    for (int row = 1; row <= console::kRows; ++row) {
      for (int col = 1; col <= console::kCols; ++col) {
        if (row == 25 && col == exceptCol) continue;
        ASSERT_EQ(CellOf(now, row, col), CellOf(before, row, col))
            << "cell (" << row << "," << col << ")";
      }
    }
  }

  CursorAt Cursor() const { return {con.CursorRow(), con.CursorCol()}; }

  // Where the choosers leave the status line: the swatch or the brush mark, as
  // the pen now has it.
  console::Cell SwatchCell() const {
    const int fg = editor.state.pen.foreground;
    const int bg = editor.state.pen.background;
    return {223, static_cast<std::uint8_t>(16 * (bg % 8) + fg % 16 + (fg >= 16 ? 128 : 0))};
  }
  console::Cell BrushMarkCell() const { return {editor.state.pen.brush, 16 * 1 + 14}; }

  CursorTracingTerminal term{PatternPage()};
  console::Console con{term};
  Editor editor{con};
  RecordingFailures failures;
  ScopedFailureHandler scopedFailures{failures};
  std::vector<int> trapsRun;
};

}  // namespace glyphsmith::dialog_testing
