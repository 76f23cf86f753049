#pragma once

#include <cstddef>
#include <string>

namespace glyphsmith::art {

// The warning for art drawn with iCE colours: a picture has only the eight
// dark backgrounds, so each bright one is shown on its dark form.
inline std::string DarkenedBackgroundsWarning(std::size_t cells) {
  return std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
         " on a bright background shown on its dark form (a picture has backgrounds 0-7)";
}

}  // namespace glyphsmith::art
