#pragma once

#include <array>
#include <functional>

#include "console/keyboard.h"
#include "editor/editor.h"

namespace glyphsmith {

// The dialogs bound to F1-F4 at start-up, in key order.
using FunctionKeyHandlers = std::array<console::Keyboard::Handler, 4>;

// What start-up connects that lives above the editor: the dialogs of F1-F4
// and the error trap, armed at step 2. Until the trap is armed, a failure
// stops the program with a report.
struct EditorWiring {
  FunctionKeyHandlers functionKeys;
  std::function<void()> armErrorTrap;
};

// The start-up sequence; returns when the editor is ready.
void StartEditor(Editor& editor, EditorWiring wiring);
// Polls and dispatches keys for ever; the program ends by ProgramEnd. The
// undo history starts from the picture the loop begins with.
[[noreturn]] void RunMainLoop(Editor& editor);
// The main loop's handling of the key in editor.state.lastKey: the undo and
// redo keys act here, every other key goes to the dispatcher, and what it did
// to the canvas becomes one step of the undo history (the pieces of one long
// paste together make one).
void HandleKey(Editor& editor);

}  // namespace glyphsmith
