#include "editor/undo_commands.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/canvas.h"
#include "editor/status_line.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

enum class Direction { kBack, kForward };

Position CellPosition(int index) {
  return {static_cast<std::int16_t>((index - 1) / kCanvasCols + 1),
          static_cast<std::int16_t>((index - 1) % kCanvasCols + 1)};
}

void RestoreStep(Editor& editor, Direction direction) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  UndoHistory& history = editor.history;
  std::optional<int> firstCell;

  // 1. As any key's dispatch begins, so that a key with nothing to undo still
  // leaves the colours, the label and the mark as every other key does.
  RunStep([&] {
    con.SetColors(st.pen.foreground, st.pen.background);
    st.activityLabel = "checking key input";
  });
  // 2. Also the cell the cursor goes back to when the step names none.
  RunStep([&] { st.cursorMark = CursorPosition(con); });
  // 3. A change that no step holds yet (none, as the main loop takes one after
  // every key) becomes the latest step, so the history matches the canvas.
  RunStep([&] { history.TakeStep(st.canvas); });
  const bool possible = direction == Direction::kBack ? history.CanUndo() : history.CanRedo();
  if (!possible) {
    // 4.
    RunStep([&] { con.Beep(); });
    return;
  }
  // 5.
  RunStep([&] { st.activityLabel = direction == Direction::kBack ? "undoing" : "redoing"; });
  // 6.
  RunStep([&] {
    firstCell = direction == Direction::kBack ? history.Undo(st.canvas) : history.Redo(st.canvas);
  });
  // 7. The screen is rebuilt as a load rebuilds it, so that control-code
  // glyphs and short layers look as they would after loading the same layers.
  RunStep([&] {
    con.SetColors(14, 1);
    con.ClearScreen();
  });
  // 8.
  RunStep([&] {
    con.MoveCursor(console::kRows, 1);
    con.PutText(statusTitle);
  });
  // 9.
  RunStep([&] { con.MoveCursor(1, 1); });
  // 10.
  RunStep([&] { DrawCanvas(con, st.canvas); });
  // 11. The typing mark is part of the title's blanks; it is drawn again only
  // while typing mode is on, which no load ever meets.
  RunStep([&] {
    ShowSwatch(con, st.pen);
    ShowBrushMark(con, st.pen);
    if (st.pen.typing == 1) ShowTypingMark(con, st.pen);
  });
  // 12.
  RunStep([&] {
    if (firstCell && *firstCell <= kCanvasCells) st.cursorMark = CellPosition(*firstCell);
    con.SetColors(st.pen.foreground, st.pen.background);
    con.MoveCursor(st.cursorMark.row, st.cursorMark.col);
  });
}

}  // namespace

void UndoStep(Editor& editor) {
  RestoreStep(editor, Direction::kBack);
}

void RedoStep(Editor& editor) {
  RestoreStep(editor, Direction::kForward);
}

}  // namespace glyphsmith
