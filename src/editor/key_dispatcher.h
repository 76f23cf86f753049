#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// Runs the dispatcher's tests on the key in editor.state.lastKey. Each test
// reads lastKey when it is made, so after a resumed failure the later tests see
// the key that took the error bar away. Does not return on Esc.
//
// A paste key (console/paste_keys.h) is text, not a key: in typing mode it is
// typed, each line end starting the next line under the column where the paste
// began; in drawing mode the paste is refused with one beep.
void DispatchKey(Editor& editor);

}  // namespace glyphsmith
