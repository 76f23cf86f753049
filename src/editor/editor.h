#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "console/console.h"
#include "editor/editor_state.h"
#include "editor/undo_history.h"

namespace glyphsmith {

struct Editor;

// A file command run by the dispatcher's last step. The commands live above
// the editor and are handed in by whoever builds the program.
using FileCommand = std::function<void(Editor&)>;

// The file commands in the order the dispatcher tests their keys.
struct FileCommands {
  FileCommand save;        // "s"
  FileCommand exportText;  // "x"
  FileCommand load;        // "l"
  FileCommand import;      // "i"
};

// The running editor: its state record and the console it draws on. There is
// one per process; it is passed by reference, never copied.
struct Editor {
  explicit Editor(console::Console& c) : console(c) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  console::Console& console;
  EditorState state;
  // Empty entries match no key.
  FileCommands fileCommands;
  // What the keys of the main loop did to the canvas.
  UndoHistory history;
};

// Where the cursor stands, as CursorRow and CursorCol report it.
inline Position CursorPosition(const console::Console& console) {
  return {static_cast<std::int16_t>(console.CursorRow()),
          static_cast<std::int16_t>(console.CursorCol())};
}

}  // namespace glyphsmith
