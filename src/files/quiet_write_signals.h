#pragma once

#include <signal.h>

namespace glyphsmith {

// Held for the length of a file's writes: past the size limit, or on a pipe
// whose reader has gone, a write is to fail with an error to report rather
// than end the program by a signal before it has ended the way it meant to.
// A signal the writes raised is taken back before the mask is restored; one
// that was pending already stays pending.
class QuietWriteSignals {
 public:
  QuietWriteSignals();
  ~QuietWriteSignals();
  QuietWriteSignals(const QuietWriteSignals&) = delete;
  QuietWriteSignals& operator=(const QuietWriteSignals&) = delete;

 private:
  sigset_t quiet_{};
  sigset_t previous_{};
  sigset_t pendingBefore_{};
};

}  // namespace glyphsmith
