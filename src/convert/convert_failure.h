#pragma once

#include <stdexcept>
#include <string>

namespace glyphsmith::convert {

// A conversion that cannot be done. The message is complete for the user (it
// names the file and the reason); the command prints it and writes nothing.
class ConvertFailure : public std::runtime_error {
 public:
  explicit ConvertFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace glyphsmith::convert
