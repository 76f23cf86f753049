#include "terminal/tty_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace glyphsmith::terminal::tty_restore {

namespace {

// kHandedBack: given back by SIGTSTP while the process stops; SIGCONT takes it
// again. Only the terminal's owner (main code with the asynchronous signals
// blocked, or a handler) changes the state.
enum : int { kFree = 0, kTaken = 1, kHandedBack = 2 };

struct Record {
  volatile std::sig_atomic_t state = kFree;
  int fd = -1;
  termios saved{};
  termios raw{};
  std::array<char, kMaxSequence> enter{};
  std::size_t enterLength = 0;
  std::array<char, kMaxSequence> leave{};
  std::size_t leaveLength = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  // Set with every report, so that the main code reads the pipe only when
  // there is something in it.
  volatile std::sig_atomic_t wakePending = 0;
  // The first signal that ends the program, and when it came (written only
  // by handlers, which run with one another blocked).
  volatile std::sig_atomic_t endingSignal = 0;
  timespec endingSince{};
};

Record record;

enum class Kind { kTerminate, kEnd, kCrash, kStop, kContinue, kResize };

// `onlyIfDefault`: taken over only while the signal still has its default
// action at start; a handler someone else installed (a profiler's SIGPROF, a
// library's timer) is left alone.
struct Handled {
  int sig = 0;
  Kind kind = Kind::kTerminate;
  bool onlyIfDefault = false;
};

// Every signal whose default action ends the process, and the job-control
// and resize signals. The real-time signals are numbered at run time, so the
// table is filled then; after Arm it is only read, handlers included.
constexpr std::size_t kMostHandled = 96;
std::array<Handled, kMostHandled> handled{};
std::size_t handledCount = 0;

constexpr Handled kFixedSignals[] = {
    {SIGTERM, Kind::kEnd},
    {SIGHUP, Kind::kEnd},
    {SIGINT, Kind::kEnd},
    {SIGQUIT, Kind::kEnd},
    {SIGPIPE, Kind::kTerminate},
    {SIGUSR1, Kind::kTerminate, true},
    {SIGUSR2, Kind::kTerminate, true},
    {SIGALRM, Kind::kTerminate, true},
    {SIGVTALRM, Kind::kTerminate, true},
    {SIGPROF, Kind::kTerminate, true},
    {SIGXCPU, Kind::kTerminate, true},
    {SIGXFSZ, Kind::kTerminate, true},
    {SIGIO, Kind::kTerminate, true},
    {SIGSYS, Kind::kTerminate, true},
    {SIGTRAP, Kind::kTerminate, true},
#ifdef SIGPWR
    {SIGPWR, Kind::kTerminate, true},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Kind::kTerminate, true},
#endif
    {SIGSEGV, Kind::kCrash},
    {SIGBUS, Kind::kCrash},
    {SIGFPE, Kind::kCrash},
    {SIGILL, Kind::kCrash},
    {SIGABRT, Kind::kCrash},
    {SIGTSTP, Kind::kStop},
    {SIGCONT, Kind::kContinue},
    {SIGWINCH, Kind::kResize},
};

// The signals typed at the keyboard once the terminal is given back at the
// end: the program is on its way out, and a Ctrl+C after its Esc must not turn
// a clean exit into a death by signal.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

void FillTable() {
  handledCount = 0;
  for (const Handled& h : kFixedSignals)
    handled[handledCount++] = h;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && handledCount < kMostHandled; ++sig)
    handled[handledCount++] = {sig, Kind::kTerminate, true};
}

std::array<struct sigaction, kMostHandled> previous{};
std::array<bool, kMostHandled> installed{};

// The crash handlers run on a stack of their own, so that a stack overflow's
// SIGSEGV still gives the terminal back. It also serves whatever handler the
// crash is passed on to (a sanitizer's report), hence the generous size. Made
// once and kept for the life of the process.
stack_t previousAltStack{};
bool altStackSet = false;

std::size_t AltStackSize() {
  // SIGSTKSZ may be a sysconf call, which answers -1 when it cannot tell.
  const long least = SIGSTKSZ;
  return std::max<std::size_t>(256 * 1024, least > 0 ? 4 * static_cast<std::size_t>(least) : 0);
}

void SetAltStack() {
  // Left uninitialised, so its pages are only made resident if a crash
  // ever runs on them.
  static const std::size_t size = AltStackSize();
  static char* const memory = new char[size];
  stack_t ours{};
  ours.ss_sp = memory;
  ours.ss_size = size;
  ours.ss_flags = 0;
  altStackSet = sigaltstack(&ours, &previousAltStack) == 0;
}

void RestoreAltStack() {
  if (!altStackSet) return;
  previousAltStack.ss_flags &= ~SS_ONSTACK;
  sigaltstack(&previousAltStack, nullptr);
  altStackSet = false;
}

std::size_t IndexOf(int sig) {
  for (std::size_t i = 0; i < handledCount; ++i) {
    if (handled[i].sig == sig) return i;
  }
  return 0;
}

// The signals that arrive asynchronously. They are blocked while any handler
// runs and while the main code changes the record, so the terminal is never
// given back and taken again half-way. The crash signals are synchronous and
// are never blocked.
sigset_t AsyncSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < handledCount; ++i) {
    if (handled[i].kind != Kind::kCrash) sigaddset(&set, handled[i].sig);
  }
  return set;
}

class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    const sigset_t set = AsyncSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~AsyncSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// Async-signal-safe. A terminal that does not take the bytes (gone, or stuck)
// is given up on rather than waited for.
void WriteRaw(int fd, const char* bytes, std::size_t length) {
  int interruptions = 0;
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR && ++interruptions < 64) {
      continue;
    } else {
      return;
    }
  }
}

// Async-signal-safe. TCSANOW in handlers: waiting for the output to drain
// could hang a dying process on a terminal that no longer reads.
void GiveBack(int when, int newState) {
  if (record.state != kTaken) return;
  record.state = newState;
  WriteRaw(record.fd, record.leave.data(), record.leaveLength);
  tcsetattr(record.fd, when, &record.saved);
}

void Take() {
  tcsetattr(record.fd, TCSANOW, &record.raw);
  WriteRaw(record.fd, record.enter.data(), record.enterLength);
  record.state = kTaken;
}

void Wake(char event) {
  if (record.wakeWrite < 0) return;
  record.wakePending = 1;
  // A full pipe already holds a report of every kind that matters.
  [[maybe_unused]] const ssize_t n = write(record.wakeWrite, &event, 1);
}

void SetAction(int sig, void (*handler)(int, siginfo_t*, void*), bool onStack = false) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_RESTART | (onStack ? SA_ONSTACK : 0);
  action.sa_mask = AsyncSignals();
  sigaction(sig, &action, nullptr);
}

void SetDefault(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// A signal the main code has not taken up within this long finds it stuck
// (a write that never returns): the next one ends the process at once. Shorter
// gaps are a burst, such as the SIGHUP of a closed window that both the shell
// and the kernel send.
constexpr long kStuckAfterNanos = 1'000'000'000;

bool EndIsStuck() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return true;
  const long long nanos =
      (static_cast<long long>(now.tv_sec) - record.endingSince.tv_sec) * 1'000'000'000LL +
      (now.tv_nsec - record.endingSince.tv_nsec);
  return nanos >= kStuckAfterNanos;
}

extern "C" void OnSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const std::size_t index = IndexOf(sig);
  Kind kind = handled[index].kind;
  if (kind == Kind::kEnd) {
    if (record.endingSignal == 0) {
      // Writing files here is not safe: the main code ends in order at its
      // next look at the terminal, which the wake report brings about.
      clock_gettime(CLOCK_MONOTONIC, &record.endingSince);
      record.endingSignal = sig;
      Wake(kEnding);
      errno = savedErrno;
      return;
    }
    if (!EndIsStuck()) {
      errno = savedErrno;
      return;
    }
    kind = Kind::kTerminate;
  }
  switch (kind) {
    case Kind::kEnd:
    case Kind::kTerminate:
      // The signal stays blocked until the handler returns; then the default
      // action ends the process, with the signal as its cause.
      GiveBack(TCSANOW, kFree);
      SetDefault(sig);
      raise(sig);
      break;
    case Kind::kCrash:
      GiveBack(TCSANOW, kFree);
      sigaction(sig, &previous[index], nullptr);
      // A fault raised by the kernel happens again when the handler returns,
      // now with the original action and the original context (a sanitizer's
      // report stays accurate); a sent signal is sent again.
      if (info == nullptr || info->si_code <= 0) raise(sig);
      break;
    case Kind::kStop: {
      GiveBack(TCSANOW, kHandedBack);
      SetDefault(SIGTSTP);
      sigset_t stop;
      sigemptyset(&stop);
      sigaddset(&stop, SIGTSTP);
      raise(SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &stop, nullptr);
      // Stopped here until SIGCONT, whose handler runs once this one returns.
      SetAction(SIGTSTP, OnSignal);
      // The kernel does not stop an orphaned process group (no shell left to
      // resume it): no SIGCONT is on its way, so the terminal is taken again now.
      sigset_t pending;
      if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0 &&
          record.state == kHandedBack) {
        Take();
        Wake(kContinued);
      }
      break;
    }
    case Kind::kContinue:
      // Also after a plain SIGSTOP: the shell may have put its own modes back.
      if (record.state != kFree) {
        Take();
        Wake(kContinued);
      }
      break;
    case Kind::kResize:
      Wake(kResized);
      break;
  }
  errno = savedErrno;
}

// Whether the program takes the signal over, by what it found at start: a
// signal that was ignored then stays ignored.
bool TakesOver(std::size_t index) {
  const struct sigaction& found = previous[index];
  const bool plainHandler = (found.sa_flags & SA_SIGINFO) == 0;
  if (handled[index].onlyIfDefault) return plainHandler && found.sa_handler == SIG_DFL;
  if (handled[index].kind == Kind::kTerminate || handled[index].kind == Kind::kEnd ||
      handled[index].kind == Kind::kStop) {
    return !(plainHandler && found.sa_handler == SIG_IGN);
  }
  return true;
}

std::size_t CopySequence(std::array<char, kMaxSequence>& to, std::string_view from) {
  const std::size_t length = std::min(from.size(), to.size());
  std::memcpy(to.data(), from.data(), length);
  return length;
}

}  // namespace

void Arm(int fd, const termios& saved, const termios& raw) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot create the signal pipe");
  }
  AsyncSignalsBlocked blocked;
  record.fd = fd;
  record.saved = saved;
  record.raw = raw;
  record.enterLength = 0;
  record.leaveLength = 0;
  record.wakeRead = wake[0];
  record.wakeWrite = wake[1];
  record.wakePending = 0;
  FillTable();
  SetAltStack();
  for (std::size_t i = 0; i < handledCount; ++i) {
    sigaction(handled[i].sig, nullptr, &previous[i]);
    installed[i] = TakesOver(i);
    if (installed[i]) SetAction(handled[i].sig, OnSignal, handled[i].kind == Kind::kCrash);
  }
  Take();
}

void SetScreenSequences(std::string_view enter, std::string_view leave) {
  AsyncSignalsBlocked blocked;
  record.enterLength = CopySequence(record.enter, enter);
  record.leaveLength = CopySequence(record.leave, leave);
  if (record.state == kTaken) WriteRaw(record.fd, record.enter.data(), record.enterLength);
}

int WakeFd() {
  return record.wakeRead;
}

bool TakeWakeNotice() {
  if (record.wakePending == 0) return false;
  record.wakePending = 0;
  return true;
}

bool Release() {
  AsyncSignalsBlocked blocked;
  if (record.wakeRead < 0) return false;
  const bool wasTaken = record.state == kTaken;
  if (wasTaken) {
    // Before the terminal makes signals of keys again.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int sig : kKeyboardSignals) {
      const std::size_t i = IndexOf(sig);
      if (!installed[i]) continue;
      sigaction(sig, &ignore, nullptr);
      installed[i] = false;
    }
  }
  // TCSAFLUSH: what was typed while the program ended is dropped with it, not
  // left for the shell to read as its own input. An end by a signal gives the
  // terminal back as a death by it always did, without waiting for output to
  // drain to a terminal that may no longer read.
  GiveBack(record.endingSignal != 0 ? TCSANOW : TCSAFLUSH, kFree);
  record.state = kFree;
  for (std::size_t i = 0; i < handledCount; ++i) {
    if (installed[i]) sigaction(handled[i].sig, &previous[i], nullptr);
    installed[i] = false;
  }
  RestoreAltStack();
  close(record.wakeRead);
  close(record.wakeWrite);
  record.wakeRead = -1;
  record.wakeWrite = -1;
  return wasTaken;
}

int EndingSignal() {
  return record.endingSignal;
}

void EndBySignal(int sig) {
  SetDefault(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  // Not reached for the signals recorded as the end, whose default action
  // ends the process; the shell's form of such a death otherwise.
  _exit(128 + sig);
}

}  // namespace glyphsmith::terminal::tty_restore
