#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphsmith::art {

// The warning for cells given a bright background where only the eight dark
// ones can be held (`why` says where), each shown on its dark form.
inline std::string DarkenedBackgroundsWarning(
    std::size_t cells, std::string_view why = "without iCE colours backgrounds are 0-7") {
  return std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
         " on a bright background shown on its dark form (" + std::string(why) + ")";
}

}  // namespace glyphsmith::art
