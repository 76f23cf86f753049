#pragma once

#include <string>
#include <vector>

namespace glyphsmith::art {

// A writer's result: the file's bytes and what of the art they could not
// hold, one line each, for the user.
struct WrittenArt {
  std::string bytes;
  std::vector<std::string> warnings;
};

}  // namespace glyphsmith::art
