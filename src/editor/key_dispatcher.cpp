#include "editor/key_dispatcher.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_names.h"
#include "console/paste_keys.h"
#include "editor/canvas.h"
#include "editor/exit_editor.h"
#include "editor/status_line.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

// Every test below reads editor.state.lastKey at the moment it is made: after a
// failure the error bar polls the key that takes it away into lastKey, and the
// tests that follow the failed step see that key instead.

namespace keys = console::keys;

constexpr int kLastRow = kCanvasRows;
constexpr int kLastCol = kCanvasCols;

// The stamps, in the order they are tested. The "c" stamp writes the pen's
// brush and is tested in its place between "r" and the blank.
struct Stamp {
  char key;
  std::uint8_t glyph;
};
constexpr std::array<Stamp, 6> kStampsBeforeBrush = {{
    {'a', 223},  // upper half block
    {'z', 220},  // lower half block
    {'q', 176},  // light shade
    {'w', 177},  // medium shade
    {'e', 178},  // dark shade
    {'r', 219},  // full block
}};
constexpr char kBrushKey = 'c';
constexpr char kBlankKey = ' ';

// The lower-case form maps only A-Z, so the comparison is made on that form of
// a one-character key with a lower-case command letter.
bool LowerKeyIs(const std::string& key, char command) {
  if (key.size() != 1) return false;
  char c = key[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c == command;
}

void MoveToMark(Editor& editor) {
  editor.console.MoveCursor(editor.state.cursorMark.row, editor.state.cursorMark.col);
}

// The write, last-cell and record steps of a typed character, shared by the
// typed key and every character of a paste so that both leave the screen and
// the canvas alike.

void WriteTyped(Editor& editor, std::string_view typed) {
  editor.console.PutText(typed);
  editor.state.cellDrawn = true;
}

// A character written in (24, 80) leaves a pending wrap that the next write
// would turn into a scroll of the picture; the move cancels it.
void HoldLastCell(Editor& editor) {
  if (editor.state.cursorMark == Position{kLastRow, kLastCol} && editor.state.cellDrawn) {
    editor.console.MoveCursor(kLastRow, kLastCol);
  }
}

// The cell at the mark is recorded as the screen now shows it.
void RecordDrawnCell(Editor& editor) {
  EditorState& st = editor.state;
  if (!st.cellDrawn) return;
  st.cellDrawn = false;
  RecordCell(editor.console, st.canvas, st.cursorMark.row, st.cursorMark.col, st.pen.foreground,
             st.pen.background);
}

// A line end of a paste: the next line starts one row below the row the cursor
// was seen on, in the paste's first column. The mark holds that row (the cell
// last typed, the start of the line before, or where the paste began), which a
// line ending in column 80 needs: its pending wrap reports the row after it.
// Row 24 wraps to row 1, as Down does.
void StartPastedLine(Editor& editor) {
  EditorState& st = editor.state;
  const int row = st.cursorMark.row == kLastRow ? 1 : st.cursorMark.row + 1;
  st.cursorMark = {static_cast<std::int16_t>(row), st.pasteColumn};
  MoveToMark(editor);
}

// A paste is text, never keys: nothing in it runs a command or quits. In typing
// mode its characters are typed one by one; otherwise it is refused with one
// beep, on the key that begins it. The text is copied first, since a failure's
// error bar replaces lastKey and the paste goes on with its next character.
void TakePaste(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  const bool begins = console::PasteBegins(st.lastKey);
  const std::string text(console::PasteText(st.lastKey));

  // 1.
  RunStep([&] {
    con.SetColors(st.pen.foreground, st.pen.background);
    st.activityLabel = "checking key input";
  });
  // 2. The column is kept for the keys that go on with this paste.
  RunStep([&] {
    if (!begins) return;
    if (st.pen.typing == 1) {
      st.cursorMark = CursorPosition(con);
      st.pasteColumn = st.cursorMark.col;
    } else {
      st.pasteColumn = 0;
      con.Beep();
    }
  });
  // 3. Each character as DispatchKey types a key: mark, write, last cell, record.
  if (st.pen.typing != 1 || st.pasteColumn == 0) return;
  for (const char c : text) {
    if (c == console::kPasteLineEnd) {
      // 3.1
      RunStep([&] { StartPastedLine(editor); });
      continue;
    }
    // 3.2
    RunStep([&] { st.cursorMark = CursorPosition(con); });
    // 3.3
    RunStep([&] { WriteTyped(editor, std::string_view(&c, 1)); });
    // 3.4
    RunStep([&] { HoldLastCell(editor); });
    // 3.5
    RunStep([&] { RecordDrawnCell(editor); });
  }
}

// "g": the pen takes the colours stored in the canvas for the cell, a blinking
// foreground included; the screen's colours do not count.
void PickColours(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  int i = 0;
  // 1.
  RunStep([&] {
    st.cursorMark = CursorPosition(con);
    i = CellIndex(st.cursorMark.row, st.cursorMark.col);
  });
  // 2.
  RunStep([&] {
    st.pen.foreground = static_cast<std::int16_t>(StoredForeground(st.canvas, i));
    st.pen.background = static_cast<std::int16_t>(StoredBackground(st.canvas, i));
  });
  // 3.
  RunStep([&] {
    con.SetColors(st.pen.foreground, st.pen.background);
    ShowSwatch(con, st.pen);
    MoveToMark(editor);
  });
}

// "b": the cell is written again in its stored colours with the blink bit of
// the foreground flipped. The pen foreground carries the toggled colour only
// while the cell is redrawn and recorded.
void ToggleBlink(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  std::int16_t savedForeground = 0;
  int i = 0;
  int f = 0;
  // 1.
  RunStep([&] { savedForeground = st.pen.foreground; });
  // 2.
  RunStep([&] {
    i = CellIndex(st.cursorMark.row, st.cursorMark.col);
    f = StoredForeground(st.canvas, i);
  });
  // 3.
  RunStep([&] { st.pen.foreground = static_cast<std::int16_t>(f < 16 ? f + 16 : f - 16); });
  // 4.
  RunStep([&] { con.SetColors(st.pen.foreground, StoredBackground(st.canvas, i)); });
  // 5.
  RunStep([&] {
    con.PutChar(static_cast<std::uint8_t>(con.CellChar(con.CursorRow(), con.CursorCol())));
  });
  // 6.
  RunStep([&] {
    RecordBlink(con, st.canvas, st.cursorMark.row, st.cursorMark.col, st.pen.foreground);
  });
  // 7.
  RunStep([&] {
    st.pen.foreground = savedForeground;
    con.SetColors(st.pen.foreground, st.pen.background);
    MoveToMark(editor);
  });
}

// The file commands: save "s", export "x", load "l", import "i". Each is
// tested in turn on lastKey as it stands then, so a command whose last error
// bar was taken away with "l" goes on into the load. A load and an import
// replace the layers whole, and the undo history is told so.
struct FileCommandKey {
  char key;
  FileCommand FileCommands::*run;
  bool replacesPicture;
};
constexpr std::array<FileCommandKey, 4> kFileCommands = {{
    {'s', &FileCommands::save, false},
    {'x', &FileCommands::exportText, false},
    {'l', &FileCommands::load, true},
    {'i', &FileCommands::import, true},
}};

void RunFileCommand(Editor& editor) {
  for (const FileCommandKey& command : kFileCommands) {
    RunStep([&] {
      const FileCommand& run = editor.fileCommands.*command.run;
      if (!run || !LowerKeyIs(editor.state.lastKey, command.key)) return;
      // A picture the history cannot keep only shortens the history; the
      // command runs all the same.
      if (command.replacesPicture) {
        RunStep([&] { editor.history.NoteWholePicture(editor.state.canvas); });
      }
      run(editor);
    });
  }
}

}  // namespace

void DispatchKey(Editor& editor) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  const std::string& key = st.lastKey;  // a reference: every test sees the key as it is now

  if (console::IsPaste(key)) {
    TakePaste(editor);
    return;
  }
  // 1.
  RunStep([&] {
    con.SetColors(st.pen.foreground, st.pen.background);
    st.activityLabel = "checking key input";
  });
  // 2. Up; row 1 wraps to row 24.
  RunStep([&] {
    if (key != keys::kUp) return;
    if (con.CursorRow() == 1) {
      con.MoveCursor(kLastRow, con.CursorCol());
    } else {
      con.MoveCursor(con.CursorRow() - 1, con.CursorCol());
    }
  });
  // 3. Down; row 24 wraps to row 1.
  RunStep([&] {
    if (key != keys::kDown) return;
    if (con.CursorRow() == kLastRow) {
      con.MoveCursor(1, con.CursorCol());
    } else {
      con.MoveCursor(con.CursorRow() + 1, con.CursorCol());
    }
  });
  // 4. Left; column 1 wraps to column 80 of the same row.
  RunStep([&] {
    if (key != keys::kLeft) return;
    if (con.CursorCol() == 1) {
      con.MoveCursor(con.CursorRow(), kLastCol);
    } else {
      con.MoveCursor(con.CursorRow(), con.CursorCol() - 1);
    }
  });
  // 5. Right; column 80 wraps to column 1 of the same row.
  RunStep([&] {
    if (key != keys::kRight) return;
    if (con.CursorCol() == kLastCol) {
      con.MoveCursor(con.CursorRow(), 1);
    } else {
      con.MoveCursor(con.CursorRow(), con.CursorCol() + 1);
    }
  });
  // 6. Esc, in typing mode too; does not return.
  RunStep([&] {
    if (key == keys::kEsc) ExitEditor(editor);
  });
  // 7. From here on the mark is the cell this key works on.
  RunStep([&] { st.cursorMark = CursorPosition(con); });
  // 8. Enter ends typing mode before the typing test, so it is never typed.
  RunStep([&] {
    if (key != keys::kEnter) return;
    st.pen.typing = 0;
    ShowTypingMark(con, st.pen);
    MoveToMark(editor);
  });
  // 9. Typing: any one-character key but Backspace, control codes included;
  // the console acts on those as it does on any written control code.
  RunStep([&] {
    if (st.pen.typing != 1 || key.size() != 1 || key == keys::kBackspace) return;
    WriteTyped(editor, key);
  });
  // 10. Commands, only when nothing was typed.
  if (!st.cellDrawn) {
    // 10.1 Stamps, in the pen colours set by step 1.
    RunStep([&] {
      for (const Stamp& stamp : kStampsBeforeBrush) {
        if (LowerKeyIs(key, stamp.key)) {
          con.PutChar(stamp.glyph);
          st.cellDrawn = true;
        }
      }
      if (LowerKeyIs(key, kBrushKey)) {
        con.PutChar(st.pen.brush);
        st.cellDrawn = true;
      }
      if (LowerKeyIs(key, kBlankKey)) {
        con.PutChar(' ');
        st.cellDrawn = true;
      }
    });
    // 10.2
    RunStep([&] {
      if (LowerKeyIs(key, 'g')) PickColours(editor);
    });
    // 10.3
    RunStep([&] {
      if (LowerKeyIs(key, 'b')) ToggleBlink(editor);
    });
    // 10.4 Typing on; only reachable while typing is off, since in typing mode
    // "t" is typed in step 9.
    RunStep([&] {
      if (!LowerKeyIs(key, 't')) return;
      st.pen.typing = 1;
      ShowTypingMark(con, st.pen);
      MoveToMark(editor);
    });
    // 10.5 Backspace moves back over the row end; it never erases.
    RunStep([&] {
      if (key != keys::kBackspace) return;
      if (con.CursorCol() > 1) {
        con.MoveCursor(con.CursorRow(), con.CursorCol() - 1);
      } else if (con.CursorRow() > 1) {
        con.MoveCursor(con.CursorRow() - 1, kLastCol);
      }
    });
  }
  // 11.
  RunStep([&] { HoldLastCell(editor); });
  // 12.
  RunStep([&] { RecordDrawnCell(editor); });
  // 13. Typing mode has no file commands.
  if (st.pen.typing == 1) return;
  // 14.
  RunStep([&] { RunFileCommand(editor); });
}

}  // namespace glyphsmith
