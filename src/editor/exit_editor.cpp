#include "editor/exit_editor.h"

#include "console/screen_pages.h"
#include "errors/failure.h"

namespace glyphsmith {

void ExitEditor(Editor& editor) {
  console::Console& con = editor.console;
  // 1. The screen found at start-up comes back.
  con.CopyPage(console::kStartScreenPage, console::kShownPage);
  // 2.
  con.MoveCursor(editor.state.startCursor.row, editor.state.startCursor.col);
  // 3. The picture is not saved and nothing is asked.
  throw ProgramEnd{0};
}

}  // namespace glyphsmith
