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
// Polls and dispatches keys for ever; the program ends by ProgramEnd.
[[noreturn]] void RunMainLoop(Editor& editor);

}  // namespace glyphsmith
