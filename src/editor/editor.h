#pragma once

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

}  // namespace glyphsmith
