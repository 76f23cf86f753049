#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphsmith::art {

// UTF-8 text (a command-line argument) as code page 437 bytes, through the one
// table in console/cp437.h; nothing when the text is not valid UTF-8 or holds
// a character the code page does not have.
std::optional<std::string> Cp437FromUtf8(std::string_view utf8);

}  // namespace glyphsmith::art
