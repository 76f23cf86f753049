/*
 * Builds control sequences by appending to the caller's string, keeping what it already holds.
 */
#include "terminal/control_sequences.h"

namespace glyphsmith::terminal {

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  // Digits come out last first; testing afterwards gives 0 its digit.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0)
    out += digits[--count];
}

void AppendCursorTo(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, col);
  out += 'H';
}

}  // namespace glyphsmith::terminal
