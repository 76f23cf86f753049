#include "dialogs/help_screen.h"

#include <string_view>

#include "console/screen_pages.h"
#include "dialogs/framed_panel.h"
#include "dialogs/function_key_traps.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

// Colours on the panel's background 12, which shows as red.
constexpr int kPanelBack = 12;
constexpr int kTextColour = 14;
constexpr int kKeyColour = 15;
constexpr int kBlinkingKeyColour = 31;  // 15, blinking

constexpr int kKeyColumn = 11;

struct KeyLine {
  int row;
  std::string_view key;
  std::string_view explanation;
};

constexpr KeyLine kKeyLines[] = {
    {5, "F1", " - This help screen"},
    {6, "F2", " - change foreground color"},
    {7, "F3", " - change background color"},
    {8, "F4", " - change user defined brush"},
    {10, "T", " - Turns on typing, <Enter> turns off"},
    {11, "B", " - Turns on or off blinking foreground color"},
    {12, "G", " - Gets color values from cursor position"},
    {14, "S", " - Saves image to file"},
    {15, "L", " - Loads image from file"},
    {16, "X", " - Export to raw TXT"},
    {17, "I", " - Import from TXT"},
};

// The keys q, w, e, r, a and z each followed by the shade or block it stamps:
// 176, 177, 178 the shades, 219 full, 223 upper half, 220 lower half block.
constexpr std::string_view kShadePieces[] = {
    "Q:", "\xB0", " W:", "\xB1", " E:", "\xB2", " R:", "\xDB", " A:", "\xDF", " Z:", "\xDC",
};

}  // namespace

void ShowHelp(Editor& editor) {
  console::Console& con = editor.console;
  const EditorState& st = editor.state;

  // 1. No other dialog may open over this one.
  RunStep([&] { DisarmFunctionKeys(con); });
  // 2.
  RunStep([&] { con.CopyPage(console::kShownPage, console::kDialogPage); });
  // 3.
  RunStep([&] { con.SetColors(kTextColour, kPanelBack); });
  // 4.
  RunStep([&] { DrawPanel(con, 3, 10, 22, 70, kDoubleLine); });
  // 5. The content, one row at a time; the heading lies on the top edge.
  RunStep([&] {
    con.MoveCursor(3, 12);
    con.PutLine("Glyphsmith help");
  });
  for (const KeyLine& line : kKeyLines) {
    RunStep([&] {
      con.MoveCursor(line.row, kKeyColumn);
      con.SetColors(kKeyColour, kPanelBack);
      con.PutText(line.key);
      con.SetColors(kTextColour, kPanelBack);
      con.PutLine(line.explanation);
    });
  }
  RunStep([&] {
    con.MoveCursor(19, kKeyColumn);
    con.SetColors(kKeyColour, kPanelBack);
    con.PutText("Drawing controls:");
  });
  RunStep([&] {
    con.MoveCursor(20, 12);
    con.SetColors(kTextColour, kPanelBack);
    for (const std::string_view piece : kShadePieces)
      con.PutText(piece);
    con.PutLine(" C:Custom SPACE:Blank space");
  });
  RunStep([&] {
    con.MoveCursor(21, kKeyColumn);
    con.SetColors(kBlinkingKeyColour, kPanelBack);
    con.PutText("Press any key to exit");
  });
  // 6.
  RunStep([&] { con.MoveCursor(21, kKeyColumn); });
  // 7. The key that ends the wait stays queued for the main loop.
  RunStep([&] { con.WaitForKey(); });
  // 8.
  RunStep([&] { con.SetColors(st.pen.foreground, st.pen.background); });
  // 9.
  RunStep([&] { con.CopyPage(console::kDialogPage, console::kShownPage); });
  // 10. The mark the dispatcher last set, not the cursor as F1 found it.
  RunStep([&] { con.MoveCursor(st.cursorMark.row, st.cursorMark.col); });
  // 11.
  RunStep([&] { ArmFunctionKeys(con); });
}

}  // namespace glyphsmith
