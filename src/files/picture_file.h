#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"
#include "files/host_file.h"

namespace glyphsmith {

// The bytes of a picture file as "s" writes the canvas: each layer as held,
// followed by 13, 10.
std::string PictureFileBytes(const Canvas& canvas);

// "s": writes the three layers of the canvas as three lines, each ended by
// 13, 10 (5766 bytes for a picture of 1920 cells).
void SavePicture(Editor& editor, HostFile& file);

// "l": reads three lines into the layers and redraws the screen from them.
void LoadPicture(Editor& editor, HostFile& file);

}  // namespace glyphsmith
