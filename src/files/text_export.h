#pragma once

#include "editor/editor.h"
#include "files/host_file.h"

namespace glyphsmith {

// "x": writes the glyph layer as one raw run of bytes, no line ends.
void ExportText(Editor& editor, HostFile& file);

}  // namespace glyphsmith
