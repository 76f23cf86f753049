#include "dialogs/brush_chooser.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_names.h"
#include "console/screen_pages.h"
#include "dialogs/framed_panel.h"
#include "dialogs/function_key_traps.h"
#include "dialogs/refused_paste.h"
#include "editor/status_line.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

// The panel and its interior, which the cursor may cross but never leave.
constexpr int kPanelTop = 4;
constexpr int kPanelLeft = 30;
constexpr int kPanelBottom = 21;
constexpr int kPanelRight = 50;
constexpr int kFirstRow = kPanelTop + 1;
constexpr int kLastRow = kPanelBottom - 1;
constexpr int kFirstCol = kPanelLeft + 1;
constexpr int kLastCol = kPanelRight - 1;

constexpr int kGridCol = 32;
constexpr int kGridRows = 16;
constexpr int kGridCols = 16;

namespace keys = console::keys;

using CharSet = std::array<bool, 256>;

// Codes never written into the grid: the bell and the line and page controls
// (7, 9-13), and 0, 26, 92 and 255. The cursor moves 28-31 are not among them.
CharSet BuildExcludedSet() {
  CharSet excluded{};
  for (const int code : {0, 7, 9, 11, 12, 10, 13, 26, 92, 255})
    excluded[static_cast<std::size_t>(code)] = true;
  return excluded;
}

}  // namespace

void ChooseBrush(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  CharSet excluded{};
  // Every brush the program can hold is a code the grid shows, so step 8 always
  // sets this; left unset it would fail step 9 and leave the cursor in the
  // interior where the grid ended.
  Position startCell{0, 0};
  bool done = false;  // raised by Enter; it lives for one run only

  // 1.
  RunStep([&] {
    st.cursorMark.col = static_cast<std::int16_t>(con.CursorCol());
    st.cursorMark.row = static_cast<std::int16_t>(con.CursorRow());
  });
  // 2. No other dialog may open over this one.
  RunStep([&] { DisarmFunctionKeys(con); });
  // 3.
  RunStep([&] { con.CopyPage(console::kShownPage, console::kDialogPage); });
  // 4. Background 12 shows as red.
  RunStep([&] { con.SetColors(14, 12); });
  // 5.
  RunStep([&] { DrawPanel(con, kPanelTop, kPanelLeft, kPanelBottom, kPanelRight, kSingleLine); });
  // 6.
  RunStep([&] {
    con.MoveCursor(kPanelTop, kFirstCol);
    con.PutLine("Choose custom brush");
  });
  // 7.
  RunStep([&] { excluded = BuildExcludedSet(); });
  // 8. Codes 28-31 are written too: PutText moves the cursor right, left, up
  // and down for them, so they never show and shift what follows.
  for (int r = 1; r <= kGridRows; ++r) {
    RunStep([&] { con.MoveCursor(r + kPanelTop, kGridCol); });
    for (int c = 1; c <= kGridCols; ++c) {
      const int n = kGridCols * (r - 1) + c;
      if (n == 256) continue;
      const auto code = static_cast<std::uint8_t>(n);
      RunStep([&] {
        if (!excluded[code]) con.PutChar(code);
      });
      RunStep([&] {
        if (code == st.pen.brush) {
          startCell = {static_cast<std::int16_t>(con.CursorRow()),
                       static_cast<std::int16_t>(con.CursorCol() - 1)};
        }
      });
    }
  }
  // 9.
  RunStep([&] { con.MoveCursor(startCell.row, startCell.col); });
  // 10. Enter is the only way out; the arrows stop at the interior's edges.
  while (!done) {
    RunStep([&] { st.lastKey = con.PollKey(); });
    if (st.lastKey.empty()) continue;
    RunStep([&] { RefusePaste(con, st.lastKey); });
    RunStep([&] {
      if (st.lastKey == keys::kUp && con.CursorRow() > kFirstRow)
        con.MoveCursor(con.CursorRow() - 1, con.CursorCol());
    });
    RunStep([&] {
      if (st.lastKey == keys::kDown && con.CursorRow() < kLastRow)
        con.MoveCursor(con.CursorRow() + 1, con.CursorCol());
    });
    RunStep([&] {
      if (st.lastKey == keys::kLeft && con.CursorCol() > kFirstCol)
        con.MoveCursor(con.CursorRow(), con.CursorCol() - 1);
    });
    RunStep([&] {
      if (st.lastKey == keys::kRight && con.CursorCol() < kLastCol)
        con.MoveCursor(con.CursorRow(), con.CursorCol() + 1);
    });
    RunStep([&] {
      if (st.lastKey != keys::kEnter) return;
      st.pen.brush = static_cast<std::uint8_t>(con.CellChar(con.CursorRow(), con.CursorCol()));
      done = true;
    });
  }
  // 11.
  RunStep([&] { ArmFunctionKeys(con); });
  // 12.
  RunStep([&] { con.CopyPage(console::kDialogPage, console::kShownPage); });
  // 13.
  RunStep([&] { ShowBrushMark(con, st.pen); });
  // 14.
  RunStep([&] { con.MoveCursor(st.cursorMark.row, st.cursorMark.col); });
}

}  // namespace glyphsmith
