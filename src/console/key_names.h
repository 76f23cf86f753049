#pragma once

#include <string_view>

namespace glyphsmith::console::keys {

// The key strings the program tests by name. An extended key is byte 0 and
// the PC scan code; the rest are the single byte the key types.
inline constexpr std::string_view kUp{"\0H", 2};
inline constexpr std::string_view kDown{"\0P", 2};
inline constexpr std::string_view kLeft{"\0K", 2};
inline constexpr std::string_view kRight{"\0M", 2};
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kBackspace = "\b";

}  // namespace glyphsmith::console::keys
