/*
 * Blocks SIGPIPE and SIGXFSZ in the calling thread's mask, so an object must be destroyed on the
 * thread that built it.
 */
#include "files/quiet_write_signals.h"

#include <pthread.h>
#include <time.h>

#include <initializer_list>

namespace glyphsmith {

QuietWriteSignals::QuietWriteSignals() {
  sigemptyset(&quiet_);
  sigaddset(&quiet_, SIGPIPE);
  sigaddset(&quiet_, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &quiet_, &previous_);
  sigpending(&pendingBefore_);
}

QuietWriteSignals::~QuietWriteSignals() {
  sigset_t pendingAfter;
  sigpending(&pendingAfter);
  for (const int sig : {SIGPIPE, SIGXFSZ}) {
    if (sigismember(&pendingAfter, sig) == 1 && sigismember(&pendingBefore_, sig) != 1) {
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      const timespec noWait{0, 0};
      // The zero timeout returns at once even if the signal is no longer pending.
      sigtimedwait(&one, nullptr, &noWait);
    }
  }
  // Comes last: unblocking a signal still pending would deliver it.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace glyphsmith
