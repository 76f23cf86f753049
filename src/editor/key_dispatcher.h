#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// Runs the dispatcher's tests on the key in editor.state.lastKey. Each test
// reads lastKey when it is made, so after a resumed failure the later tests see
// the key that took the error bar away. Does not return on Esc.
void DispatchKey(Editor& editor);

}  // namespace glyphsmith
