#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace glyphsmith {

// The command tail as the host hands it over: the arguments joined by blanks.
std::string CommandTail(int argc, const char* const* argv);

// Whether the tail starts the editor: nothing but blanks (character 32 only;
// a tab is text) after the leading blanks.
bool TailStartsEditor(std::string_view tail);

// The six lines shown for any other tail, as plain text on the user's screen,
// each ended by a line feed.
std::string_view InfoText();

// InfoText on a stream. The program itself writes the text with stdio, which
// keeps the iostreams and their start-up out of the binary.
inline void ShowInfoText(std::ostream& out) {
  out << InfoText();
  out.flush();
}

}  // namespace glyphsmith
