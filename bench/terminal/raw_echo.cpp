// The floor that the editor's terminal figures are held against: the least a
// program on a raw terminal can do per key. It takes the terminal raw, writes
// one byte to say so, and answers every read with one write that addresses
// the cursor and shows what was read, much as the editor answers a stamp. Esc
// or the end of input ends it; the terminal is given back as it was found.

#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

bool WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  WriteAll("R", 1);

  char in[4096];
  // "\x1b[1;2H", the bytes read (at most a handful per key), the cursor back.
  char out[sizeof in + 16];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, in, sizeof in);
    if (n <= 0 || (n == 1 && in[0] == '\x1b')) break;
    std::memcpy(out, "\x1b[1;2H", 6);
    std::size_t length = 6;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = in[i];
      out[length++] = c >= 0x20 && c < 0x7f ? c : '.';
    }
    std::memcpy(out + length, "\x1b[1;2H", 6);
    length += 6;
    if (!WriteAll(out, length)) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
