#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glyphsmith::console {

// Where key presses come from. Each press is one key string: a single code
// page 437 byte for an ordinary key, or byte 0 followed by the PC scan code for
// an extended key. Shift+F1 is "\0\x54", Ctrl+F1 "\0\x5e", Alt+F1 "\0\x68".
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Appends every press that has arrived, oldest first, without waiting.
  virtual void TakeKeys(std::vector<std::string>& presses) = 0;
  // The same, but at most `room` presses; the rest wait where they are, in
  // order, for a later call (the terminal leaves them to the kernel, which
  // holds back the sender once its buffer is full). A source that holds
  // nothing back may take every press.
  virtual void TakeKeysUpTo(std::vector<std::string>& presses, std::size_t room) {
    static_cast<void>(room);
    TakeKeys(presses);
  }
  // Blocks until a press may have arrived (input, or a signal that could change
  // what TakeKeys returns). May return without any press.
  virtual void AwaitKeys() = 0;
};

}  // namespace glyphsmith::console
