#pragma once

#include <cstdint>

#include "console/console.h"
#include "editor/editor_state.h"

namespace glyphsmith {

// The running editor: its state record and the console it draws on. There is
// one per process; it is passed by reference, never copied.
struct Editor {
  explicit Editor(console::Console& c) : console(c) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  console::Console& console;
  EditorState state;
};

// Where the cursor stands, as CursorRow and CursorCol report it.
inline Position CursorPosition(const console::Console& console) {
  return {static_cast<std::int16_t>(console.CursorRow()),
          static_cast<std::int16_t>(console.CursorCol())};
}

}  // namespace glyphsmith
