/*
 * Runs the shared beginning and end of the file commands: a bar that asks for a name, and the
 * steps that put colours, cursor and label back. The dialog page carries the old screen from one
 * to the other, so it must not be overwritten before a cancel copies it back. Each action is its
 * own step, so the later ones still run when the handler returns from a failure.
 */
#include "files/file_prompt.h"

#include "console/line_editor.h"
#include "console/screen_pages.h"
#include "dialogs/framed_panel.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

constexpr int kBarForeground = 14;  // yellow
constexpr int kBarBackground = 1;   // on blue

}  // namespace

std::string PromptFileName(Editor& editor, Position& promptCursor, std::string_view promptText) {
  console::Console& con = editor.console;
  // Stays empty if the read fails, which callers then treat as a cancel.
  std::string name;
  // 1.
  RunStep([&] { promptCursor = CursorPosition(con); });
  // 2.
  RunStep([&] { con.CopyPage(console::kShownPage, console::kDialogPage); });
  // 3.
  RunStep([&] { con.SetColors(kBarForeground, kBarBackground); });
  // 4.
  RunStep([&] { DrawPanel(con, 23, 1, 25, 80, kSingleLine); });
  // 5.
  RunStep([&] { con.MoveCursor(24, 2); });
  // 6. The typed name is a text: memory for it running out is 14.
  RunTextStep([&] { name = console::ReadLine(con, promptText); });
  // 7.
  return name;
}

void EndFileCommand(Editor& editor, const Position& promptCursor) {
  console::Console& con = editor.console;
  const PenState& pen = editor.state.pen;
  // 1.
  RunStep([&] { con.SetColors(pen.foreground, pen.background); });
  // 2.
  RunStep([&] {
    con.MoveCursor(promptCursor.row, promptCursor.col);
    con.SetCursorShape(1);
  });
  // 3.
  RunStep([&] { editor.state.activityLabel = "UNKNOWN"; });
}

// Copying the page back also removes the bar, which was drawn after the page was kept.
void CancelFileCommand(Editor& editor, const Position& promptCursor) {
  RunStep([&] { editor.console.CopyPage(console::kDialogPage, console::kShownPage); });
  EndFileCommand(editor, promptCursor);
}

}  // namespace glyphsmith
