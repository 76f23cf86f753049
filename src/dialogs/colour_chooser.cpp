#include "dialogs/colour_chooser.h"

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

// What tells the foreground chooser from the background chooser.
struct ChooserConstants {
  int panelTop, panelLeft, panelBottom, panelRight, panelStyle;
  int titleRow, titleCol;
  std::string_view title;
  int swatchRow, firstSwatchCol;
  int swatchCount;
  int highestColour;
  std::int16_t PenState::*penField;
};

constexpr ChooserConstants kForeground{
    .panelTop = 11,
    .panelLeft = 20,
    .panelBottom = 13,
    .panelRight = 53,
    .panelStyle = kSingleLine,
    .titleRow = 11,
    .titleCol = 22,
    .title = "Choose foreground color",
    .swatchRow = 12,
    .firstSwatchCol = 21,
    .swatchCount = 16,
    .highestColour = 15,
    .penField = &PenState::foreground,
};
constexpr ChooserConstants kBackground{
    .panelTop = 11,
    .panelLeft = 28,
    .panelBottom = 13,
    .panelRight = 52,
    .panelStyle = kSingleLine,
    .titleRow = 11,
    .titleCol = 29,
    .title = "Choose background color",
    .swatchRow = 12,
    .firstSwatchCol = 29,
    .swatchCount = 8,
    .highestColour = 7,
    .penField = &PenState::background,
};

constexpr std::string_view kDiamond = "\x04";

namespace keys = console::keys;

// The keys read the colour under the cursor, so the cursor must start on a
// swatch even when the pen holds a value without one (a blinking foreground
// 16-31, a background 8-15 from a malformed picture, anything else out of
// range): it starts on the colour the screen shows for that value.
int StartSwatch(int value, int swatchCount) {
  const int shown = value % swatchCount;
  return shown < 0 ? shown + swatchCount : shown;
}

void RunColourChooser(Editor& editor, const ChooserConstants& k) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  std::int16_t& chosen = st.pen.*k.penField;
  bool done = false;  // raised by Enter; it lives for one run only

  // 1. No other dialog may open over this one.
  RunStep([&] { DisarmFunctionKeys(con); });
  // 2.
  RunStep([&] {
    st.cursorMark.col = static_cast<std::int16_t>(con.CursorCol());
    st.cursorMark.row = static_cast<std::int16_t>(con.CursorRow());
  });
  // 3.
  RunStep([&] { con.CopyPage(console::kShownPage, console::kDialogPage); });
  // 4.
  RunStep([&] { con.SetColors(14, 1); });
  // 5.
  RunStep(
      [&] { DrawPanel(con, k.panelTop, k.panelLeft, k.panelBottom, k.panelRight, k.panelStyle); });
  // 6.
  RunStep([&] {
    con.MoveCursor(k.titleRow, k.titleCol);
    con.PutLine(k.title);
  });
  // 7. Swatch i is a diamond and a blank in i on 0, so both its cells read back
  // attribute i.
  RunStep([&] {
    con.MoveCursor(k.swatchRow, k.firstSwatchCol);
    for (int i = 0; i < k.swatchCount; ++i) {
      con.SetColors(i, 0);
      con.PutText(kDiamond);
      con.PutText(" ");
    }
  });
  // 8.
  RunStep([&] {
    con.MoveCursor(k.swatchRow, k.firstSwatchCol + 2 * StartSwatch(chosen, k.swatchCount));
  });
  // 9. Enter is the only way out. The bounds are the colours under the cursor:
  // swatch 0 stops the left arrow, the highest colour the right arrow.
  while (!done) {
    RunStep([&] { st.lastKey = con.PollKey(); });
    if (st.lastKey.empty()) continue;
    RunStep([&] { RefusePaste(con, st.lastKey); });
    RunStep([&] {
      if (st.lastKey != keys::kLeft) return;
      const int attr = con.CellAttr(con.CursorRow(), con.CursorCol());
      if (attr > 0) con.MoveCursor(k.swatchRow, con.CursorCol() - 2);
    });
    RunStep([&] {
      if (st.lastKey != keys::kRight) return;
      const int attr = con.CellAttr(con.CursorRow(), con.CursorCol());
      if (attr < k.highestColour) con.MoveCursor(k.swatchRow, con.CursorCol() + 2);
    });
    RunStep([&] {
      if (st.lastKey != keys::kEnter) return;
      chosen = static_cast<std::int16_t>(con.CellAttr(con.CursorRow(), con.CursorCol()));
      done = true;
    });
  }
  // 10.
  RunStep([&] { ArmFunctionKeys(con); });
  // 11.
  RunStep([&] { con.CopyPage(console::kDialogPage, console::kShownPage); });
  // 12. Rewritten even when nothing changed.
  RunStep([&] { ShowSwatch(con, st.pen); });
  // 13.
  RunStep([&] { con.MoveCursor(st.cursorMark.row, st.cursorMark.col); });
}

}  // namespace

void ChooseForeground(Editor& editor) {
  RunColourChooser(editor, kForeground);
}

void ChooseBackground(Editor& editor) {
  RunColourChooser(editor, kBackground);
}

}  // namespace glyphsmith
