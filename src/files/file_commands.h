#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// The four file commands as the dispatcher runs them, in key order.
FileCommands MakeFileCommands();

}  // namespace glyphsmith
