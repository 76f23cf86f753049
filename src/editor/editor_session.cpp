#include "editor/editor_session.h"

#include "console/key_names.h"
#include "console/paste_keys.h"
#include "console/screen_pages.h"
#include "editor/canvas.h"
#include "editor/key_dispatcher.h"
#include "editor/status_line.h"
#include "editor/undo_commands.h"
#include "errors/step.h"

namespace glyphsmith {

void StartEditor(Editor& editor, EditorWiring wiring) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;

  // 1. The cursor as found, put back at exit.
  RunStep([&] { st.startCursor = CursorPosition(con); });
  // 2. From here on every failure goes to the error trap.
  RunStep([&] {
    if (wiring.armErrorTrap) wiring.armErrorTrap();
  });
  // 3.
  RunStep([&] {
    st.pen.foreground = 1;
    st.pen.background = 0;
  });
  // 4.
  RunStep([&] {
    st.activityLabel = "initializing color";
    con.SetColors(1, 0);
  });
  // 5.
  RunStep([&] {
    st.activityLabel = "allocating memory";
    ResetCanvas(st.canvas);
    st.keptCanvas.Keep(st.canvas);
  });
  // 6.
  RunStep([&] {
    st.cursorMark = {1, 1};
    st.pen.brush = 4;
    st.pen.typing = 0;
    st.cellDrawn = false;
  });
  // 7. The screen found at start-up is kept on page 2 for the exit.
  RunStep([&] { con.CopyPage(console::kShownPage, console::kStartScreenPage); });
  // 8. Blanks in 1 on 0: the picture area shows black.
  RunStep([&] { con.ClearScreen(); });
  // 9.
  RunStep([&] { DrawStatusLine(con, st.pen); });
  // 10.
  RunStep([&] {
    st.activityLabel = "initializing cursor";
    con.MoveCursor(1, 1);
    con.SetCursorShape(1, 7, 8);
  });
  // 11.
  RunStep([&] { con.SetColors(st.pen.foreground, st.pen.background); });
  // 12. Armed first, bound second: a press taken in between waits for its handler.
  RunStep([&] {
    st.activityLabel = "preparing keyboard";
    for (int n = 1; n <= 4; ++n)
      con.EnableKeyTrap(n);
    for (int n = 1; n <= 4; ++n) {
      con.SetKeyTrapHandler(n, std::move(wiring.functionKeys[static_cast<std::size_t>(n - 1)]));
    }
  });
  // 13.
  RunStep([&] { st.activityLabel = "waiting for keypress"; });
}

void RunMainLoop(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  RunStep([&] { editor.history.Start(st.canvas); });
  for (;;) {
    // 1. The only point where F1-F4 open their dialogs.
    RunStep([&] { con.ServiceKeyTraps(); });
    // 2.
    RunStep([&] { st.lastKey = con.PollKey(); });
    // 3.
    RunStep([&] {
      if (!st.lastKey.empty()) HandleKey(editor);
    });
  }
}

// The undo keys are the main loop's, not the dispatcher's: inside a prompt, a
// dialog or the error bar they mean what any other key means there, and one
// that takes an error bar away in the middle of a dispatch undoes nothing.
void HandleKey(Editor& editor) {
  const std::string& key = editor.state.lastKey;
  if (key == console::keys::kAltZ || key == console::keys::kAltBackspace) {
    UndoStep(editor);
    return;
  }
  if (key == console::keys::kAltY) {
    RedoStep(editor);
    return;
  }
  // Read before the dispatch, which may take an error bar's key into lastKey.
  const UndoHistory::KeyRun run = !console::IsPaste(key)      ? UndoHistory::KeyRun::kAlone
                                  : console::PasteBegins(key) ? UndoHistory::KeyRun::kBegins
                                                              : UndoHistory::KeyRun::kGoesOn;
  DispatchKey(editor);
  RunStep([&] { editor.history.TakeStep(editor.state.canvas, run); });
}

}  // namespace glyphsmith
