#pragma once

#include "editor/editor.h"
#include "files/host_file.h"

namespace glyphsmith {

// "s": writes the three layers of the canvas as three lines, each ended by
// 13, 10 (5766 bytes for a picture of 1920 cells).
void SavePicture(Editor& editor, HostFile& file);

// "l": reads three lines into the layers and redraws the screen from them.
void LoadPicture(Editor& editor, HostFile& file);

}  // namespace glyphsmith
