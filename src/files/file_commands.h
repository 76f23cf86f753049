#pragma once

#include "editor/editor.h"
#include "files/host_file.h"

namespace glyphsmith {

// The four file commands as the dispatcher runs them, in key order, all
// working through `file`, which must outlive them.
FileCommands MakeFileCommands(HostFile& file);

}  // namespace glyphsmith
