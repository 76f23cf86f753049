#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace glyphsmith::terminal::tty_restore {

// The process-wide record of the one terminal the program has taken over, kept
// where signal handlers can reach it. Everything a handler does with it is
// async-signal-safe: write(2) of bytes prepared in advance and tcsetattr of
// termios saved in advance.
//
// Handled signals:
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT   recorded as the program's end and
//                                      reported kEnding: the main code ends in
//                                      order (the picture is kept, the terminal
//                                      given back), then dies by the signal
//                                      (EndBySignal). A further one, a second or
//                                      more after the first while it is still
//                                      not taken up (the main code is stuck),
//                                      acts as SIGPIPE does. A signal that was
//                                      ignored at start stays ignored.
//   SIGPIPE                            give the terminal back, then die by the
//                                      signal's default action
//   SIGUSR1, SIGUSR2, SIGALRM,         the same, but only where the signal has
//   SIGVTALRM, SIGPROF, SIGXCPU,       its default action at start
//   SIGXFSZ, SIGIO, SIGSYS, SIGTRAP,
//   SIGPWR, SIGSTKFLT, and the
//   real-time signals
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL,   give the terminal back, then let the
//   SIGABRT                            action found at start take over; on an
//                                      alternate signal stack, so that a stack
//                                      overflow is handled too
//   SIGTSTP                            give the terminal back, stop (and take
//                                      it again at once where the kernel does
//                                      not stop an orphaned process group)
//   SIGCONT                            take the terminal again (raw mode, screen
//                                      sequences), report kContinued
//   SIGWINCH                           report kResized
// That is every signal whose default action ends the process, but SIGKILL.
// Reports are single bytes on the wake pipe, so that a poll(2) on it wakes.

inline constexpr char kResized = 'W';
inline constexpr char kContinued = 'C';
inline constexpr char kEnding = 'E';

// Installs the handlers and puts the terminal on `fd` into the `raw` mode.
// `saved` is what is put back. Throws std::runtime_error if the wake pipe
// cannot be made.
void Arm(int fd, const termios& saved, const termios& raw);

// Writes `enter` now and records it, with `leave`, as the sequences that take
// and give back the screen (alternate screen, cursor, colours). Each must fit
// in kMaxSequence bytes; longer ones are cut.
inline constexpr std::size_t kMaxSequence = 512;
void SetScreenSequences(std::string_view enter, std::string_view leave);

// The read end of the wake pipe (non-blocking), or -1 when not armed.
int WakeFd();

// Whether a report has been written to the wake pipe since the last call; the
// pipe needs reading only then. Costs no system call.
bool TakeWakeNotice();

// Gives the terminal back (leave sequence, then the saved termios with
// TCSAFLUSH, which drops input typed meanwhile) if it is still taken, removes
// the handlers and closes the wake pipe. Safe to call more than once; returns
// whether it gave the terminal back now. The alternate signal stack found at
// Arm is put back. A release that gives the terminal back is the program's
// end: SIGINT, SIGQUIT and SIGTSTP, which the terminal sends for keys again
// from then on, are ignored from just before that, so a Ctrl+C typed while the
// program ends cannot turn its exit into a death by signal.
bool Release();

// The signal that ends the program, 0 while none has come. It stays recorded
// after Release. Costs no system call.
int EndingSignal();

// Ends the process by `sig`'s default action, as if the signal had never been
// handled, so the parent sees the death it always saw. For after Release.
[[noreturn]] void EndBySignal(int sig);

}  // namespace glyphsmith::terminal::tty_restore
