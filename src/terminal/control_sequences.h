#pragma once

#include <string>

namespace glyphsmith::terminal {

// The few ECMA-48 control sequences the program writes itself, spelled once.

// Decimal digits of a non-negative number, as the parameters of a sequence.
void AppendNumber(std::string& out, int n);

// CSI row ; col H: the cursor to a cell, 1-based.
void AppendCursorTo(std::string& out, int row, int col);

}  // namespace glyphsmith::terminal
