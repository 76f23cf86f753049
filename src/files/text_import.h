#pragma once

#include "editor/editor.h"
#include "files/host_file.h"

namespace glyphsmith {

// "i": the first 1920 bytes of any file become the glyphs of a new picture in
// 7 on 0. Where each row ends is found by writing the text onto the hidden
// dialog page and asking its cursor, so the console's writing rules, control
// codes included, decide the layout. The file is opened for raw access and
// never changed.
void ImportText(Editor& editor, HostFile& file);

}  // namespace glyphsmith
