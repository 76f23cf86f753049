#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// Alt+Z and Alt+Backspace: the canvas goes back to how it was before the
// latest step; Alt+Y does the step last undone again. Only the canvas changes:
// the picture is drawn again as a load draws it, the status line's marks with
// it, and the cursor goes to the first cell the step changed (after a load or
// an import it stays where it was). With nothing to undo or redo: a beep, and
// nothing else changes.
void UndoStep(Editor& editor);
void RedoStep(Editor& editor);

}  // namespace glyphsmith
