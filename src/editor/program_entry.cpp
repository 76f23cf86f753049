#include "editor/program_entry.h"

#include <array>

namespace glyphsmith {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

bool TailStartsEditor(std::string_view tail) {
  return tail.find_first_not_of(' ') == std::string_view::npos;
}

void ShowInfoText(std::ostream& out) {
  static constexpr std::array<std::string_view, 6> kLines = {
      "Glyphsmith v1.0",
      "",
      "This program creates ASCII graphics. For more",
      "information, see GLYPHSMT.TXT.",
      "",
      "Written by the Glyphsmith developers.",
  };
  for (std::string_view line : kLines)
    out << line << '\n';
  out.flush();
}

}  // namespace glyphsmith
