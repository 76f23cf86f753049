#pragma once

#include <array>

#include "console/keyboard.h"
#include "editor/editor.h"

namespace glyphsmith {

// The dialogs bound to F1-F4 at start-up, in key order.
using FunctionKeyHandlers = std::array<console::Keyboard::Handler, 4>;

// The start-up sequence; returns when the editor is ready.
void StartEditor(Editor& editor, FunctionKeyHandlers handlers);
// Polls and dispatches keys for ever; the program ends by ProgramEnd.
[[noreturn]] void RunMainLoop(Editor& editor);
// Puts the screen found at start-up back and ends the program (status 0).
[[noreturn]] void ExitEditor(Editor& editor);
// Hand-over point for the error trap; until it is built, failures after
// start-up stop the program with a report.
void ArmErrorTrap(Editor& editor);

}  // namespace glyphsmith
