#pragma once

#include <stdexcept>
#include <string>

namespace glyphsmith::art {

// Bytes that do not hold what their format says, thrown by a pure reader. The
// message names the offset but not the file, which only the command knows.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace glyphsmith::art
