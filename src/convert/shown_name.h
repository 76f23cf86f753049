#pragma once

#include <string>
#include <string_view>

namespace glyphsmith::convert {

// The name that stands for standard input as an input and standard output as
// an output.
inline constexpr std::string_view kStandardStreamName = "-";

// A file name as messages print it, in UTF-8: control characters (C0, DEL and
// C1) and every byte that is not part of a UTF-8 character as \xHH, and a
// backslash doubled, so a name cannot act on the terminal that shows the
// message. "-" is `standardName`.
std::string ShownName(std::string_view path, std::string_view standardName);

inline std::string ShownInput(std::string_view path) {
  return ShownName(path, "standard input");
}
inline std::string ShownOutput(std::string_view path) {
  return ShownName(path, "standard output");
}

}  // namespace glyphsmith::convert
