/*
 * Joins the command line into one string, tests it for blankness and supplies the information
 * text.
 */
#include "editor/program_entry.h"

namespace glyphsmith {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    // Separators start at the second argument, so "a" and "b" give "a b".
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

bool TailStartsEditor(std::string_view tail) {
  // An empty tail also yields npos, so running without arguments gives true.
  return tail.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view InfoText() {
  return "Glyphsmith v1.0\n"
         "\n"
         "This program creates ASCII graphics. For more\n"
         "information, see GLYPHSMT.TXT.\n"
         "\n"
         "Written by the Glyphsmith developers.\n";
}

}  // namespace glyphsmith
