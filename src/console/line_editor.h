#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_buffer.h"

namespace glyphsmith::console {

// Writes the prompt at the cursor in the current colours and lets the user
// type and edit one line after it; returns the text when Enter is pressed
// (without the Enter, "" when nothing was typed). The cursor is left on the
// edit position. Code 3 (Ctrl+C) ends the program at once.
std::string ReadLine(Console& console, std::string_view prompt);

}  // namespace glyphsmith::console
