// The terminal is given back however the process dies. Each case runs in a
// child process on a pseudo-terminal, in a session of its own, so that no
// signal the child raises can reach the test's own process group.

#include "terminal/tty_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::terminal {
namespace {

constexpr std::string_view kEnter = "<enter>";
constexpr std::string_view kLeave = "<leave>";

struct Outcome {
  bool ran = false;  // the child was started and reaped
  int status = 0;    // as waitpid reports it
  std::string output;
  bool cooked = false;  // the terminal is line-buffered and echoes again
};

// Exit codes of the child's own checks.
constexpr int kHandlerKept = 7;
constexpr int kHandlerLost = 8;
constexpr int kNotRaw = 9;

// In a child: `before` runs ahead of Arm, then the terminal is taken (raw, the
// enter sequence written) and `body` runs; returning from it exits with 0.
Outcome RunArmed(const std::function<void()>& before, const std::function<void(int fd)>& body) {
  Outcome outcome;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return outcome;
  const pid_t pid = fork();
  if (pid < 0) {
    close(master);
    close(slave);
    return outcome;
  }
  if (pid == 0) {
    close(master);
    setsid();
    // No core files from the signals whose default action dumps core, and no
    // sanitizer report in the test's output.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    termios saved{};
    tcgetattr(slave, &saved);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    before();
    tty_restore::Arm(slave, saved, raw);
    tty_restore::SetScreenSequences(kEnter, kLeave);
    body(slave);
    _exit(0);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool reaped = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        outcome.output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
    }
    // Reaped, and nothing left to read.
    if (reaped) break;
    reaped = waitpid(pid, &outcome.status, WNOHANG) == pid;
    if (!reaped && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &outcome.status, 0);
      break;
    }
  }
  outcome.ran = reaped;
  termios after{};
  tcgetattr(slave, &after);
  outcome.cooked = (after.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  close(master);
  close(slave);
  return outcome;
}

std::string Signalled(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

// Recursion without end; the frames are big so the stack runs out soon.
int Overflow(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  frame[sizeof frame - 1] = frame[0];
  if (depth < 0) return 0;
  return Overflow(depth + 1) + frame[sizeof frame - 1];
}

// Every signal whose default action ends the process (but SIGKILL and the
// four the main code takes up, below): the terminal comes back, then the
// signal ends the process as it would have. A crash signal goes on to the
// action found at start, which under the sanitizers reports and exits instead.
TEST(TtyRestoreTest, EverySignalThatEndsTheProcessGivesTheTerminalBack) {
  struct Case {
    int sig;
    bool crash;
  };
  std::vector<Case> cases = {
      {SIGPIPE, false}, {SIGUSR1, false}, {SIGUSR2, false},   {SIGALRM, false}, {SIGVTALRM, false},
      {SIGPROF, false}, {SIGXCPU, false}, {SIGXFSZ, false},   {SIGIO, false},   {SIGSYS, false},
      {SIGTRAP, false}, {SIGPWR, false},  {SIGSTKFLT, false}, {SIGSEGV, true},  {SIGBUS, true},
      {SIGFPE, true},   {SIGILL, true},   {SIGABRT, true},
  };
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    cases.push_back({sig, false});
  for (const Case& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.sig) + " (" + strsignal(c.sig) + ")");
    const Outcome outcome = RunArmed([] {}, [sig = c.sig](int) { raise(sig); });
    ASSERT_TRUE(outcome.ran);
    if (c.crash) {
      EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
          << Signalled(outcome.status);
      EXPECT_EQ(outcome.output.substr(0, kEnter.size() + kLeave.size()),
                std::string(kEnter) + std::string(kLeave));
    } else {
      EXPECT_EQ(Signalled(outcome.status), "killed by signal " + std::to_string(c.sig));
      EXPECT_EQ(outcome.output, std::string(kEnter) + std::string(kLeave));
    }
    EXPECT_TRUE(outcome.cooked);
  }
}

// SIGTERM, SIGHUP, SIGINT and SIGQUIT leave the process running with the
// terminal still taken: the signal is recorded, with a report on the wake
// pipe, and a burst of more changes nothing. Once the main code has given the
// terminal back, the process dies by the signal as it always did.
TEST(TtyRestoreTest, TheSignalsThatEndTheProgramWaitForTheMainCode) {
  constexpr int kNotRecorded = 11;
  constexpr int kNoReport = 12;
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    const Outcome outcome = RunArmed([] {},
                                     [sig](int) {
                                       raise(sig);
                                       raise(sig);
                                       raise(SIGTERM);
                                       if (tty_restore::EndingSignal() != sig) _exit(kNotRecorded);
                                       char event = 0;
                                       if (!tty_restore::TakeWakeNotice() ||
                                           read(tty_restore::WakeFd(), &event, 1) != 1 ||
                                           event != tty_restore::kEnding) {
                                         _exit(kNoReport);
                                       }
                                       tty_restore::Release();
                                       if (tty_restore::EndingSignal() != sig) _exit(kNotRecorded);
                                       tty_restore::EndBySignal(sig);
                                     });
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(Signalled(outcome.status), "killed by signal " + std::to_string(sig));
    EXPECT_EQ(outcome.output, std::string(kEnter) + std::string(kLeave));
    EXPECT_TRUE(outcome.cooked);
  }
}

// A main code that has not taken the end up within a second is stuck; the
// next signal then ends the process at once, the terminal given back.
TEST(TtyRestoreTest, AnEndNotTakenUpGivesWayToTheNextSignal) {
  const Outcome outcome = RunArmed([] {},
                                   [](int) {
                                     raise(SIGTERM);
                                     timespec pause{1, 200'000'000};
                                     while (nanosleep(&pause, &pause) != 0) {
                                     }
                                     raise(SIGHUP);
                                     _exit(kHandlerKept);
                                   });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(Signalled(outcome.status), "killed by signal " + std::to_string(SIGHUP));
  EXPECT_EQ(outcome.output, std::string(kEnter) + std::string(kLeave));
  EXPECT_TRUE(outcome.cooked);
}

// A program started with SIGHUP ignored (nohup) keeps it ignored.
TEST(TtyRestoreTest, AnEndingSignalIgnoredAtStartStaysIgnored) {
  const Outcome outcome =
      RunArmed([] { signal(SIGHUP, SIG_IGN); },
               [](int) {
                 raise(SIGHUP);
                 _exit(tty_restore::EndingSignal() == 0 ? kHandlerKept : kHandlerLost);
               });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(Signalled(outcome.status), "exited with " + std::to_string(kHandlerKept));
}

int handledSignals = 0;

// A handler that was there before the terminal was taken stays in charge.
TEST(TtyRestoreTest, AnEarlierHandlerOfAnOptionalSignalIsLeftAlone) {
  const Outcome outcome = RunArmed([] { signal(SIGUSR1, [](int) { ++handledSignals; }); },
                                   [](int) {
                                     raise(SIGUSR1);
                                     _exit(handledSignals == 1 ? kHandlerKept : kHandlerLost);
                                   });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(Signalled(outcome.status), "exited with " + std::to_string(kHandlerKept));
  EXPECT_EQ(outcome.output, std::string(kEnter));
}

// The SIGSEGV of a stack overflow finds no stack to run a handler on unless it
// has one of its own.
TEST(TtyRestoreTest, AStackOverflowGivesTheTerminalBack) {
  const Outcome outcome = RunArmed([] {}, [](int) { Overflow(0); });
  ASSERT_TRUE(outcome.ran);
  EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
      << Signalled(outcome.status);
  EXPECT_EQ(outcome.output.substr(0, kEnter.size() + kLeave.size()),
            std::string(kEnter) + std::string(kLeave));
  EXPECT_TRUE(outcome.cooked);
}

// The child leads a session of its own, so its process group is orphaned and
// the kernel does not stop it: the terminal must be taken again at once.
TEST(TtyRestoreTest, AStopThatDoesNotStopTakesTheTerminalAgain) {
  const Outcome outcome = RunArmed(
      [] {},
      [](int fd) {
        raise(SIGTSTP);
        termios now{};
        tcgetattr(fd, &now);
        if ((now.c_lflag & (ICANON | ECHO)) != 0) _exit(kNotRaw);
        char event = 0;
        if (read(tty_restore::WakeFd(), &event, 1) != 1 || event != tty_restore::kContinued) {
          _exit(kNotRaw + 1);
        }
        tty_restore::Release();
      });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(Signalled(outcome.status), "exited with 0");
  EXPECT_EQ(outcome.output,
            std::string(kEnter) + std::string(kLeave) + std::string(kEnter) + std::string(kLeave));
  EXPECT_TRUE(outcome.cooked);
}

// The main code looks at the wake pipe only when told a report is in it, so
// the notice must come with every report and only then.
TEST(TtyRestoreTest, AReportOnTheWakePipeComesWithANotice) {
  const Outcome outcome = RunArmed(
      [] {},
      [](int) {
        if (tty_restore::TakeWakeNotice()) _exit(kHandlerLost);
        raise(SIGWINCH);
        if (!tty_restore::TakeWakeNotice() || tty_restore::TakeWakeNotice()) _exit(kHandlerLost);
        char event = 0;
        if (read(tty_restore::WakeFd(), &event, 1) != 1 || event != tty_restore::kResized) {
          _exit(kHandlerLost + 1);
        }
        tty_restore::Release();
      });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(Signalled(outcome.status), "exited with 0");
}

// The end of a program whose keyboard sends signals again once it is cooked:
// a Ctrl+C typed while the terminal is given back neither kills the process
// nor is left for the shell. The child is a session leader on the terminal, as
// a program in the foreground is; the test types as the user would, on cue.
TEST(TtyRestoreTest, KeysTypedWhileTheProgramEndsNeitherKillItNorReachTheShell) {
  constexpr std::string_view kReleased = "<released>";
  constexpr int kReadOther = 10;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    termios saved{};
    tcgetattr(slave, &saved);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    tty_restore::Arm(slave, saved, raw);
    tty_restore::SetScreenSequences(kEnter, kLeave);
    // The Ctrl+C typed while raw is a byte in the input, not yet read.
    pollfd p{slave, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) _exit(kNotRaw);
    tty_restore::Release();
    [[maybe_unused]] const ssize_t n = write(slave, kReleased.data(), kReleased.size());
    // Cooked now: the next Ctrl+C is a signal, and what is read is the next line.
    char line[16] = {};
    const ssize_t got = read(slave, line, sizeof line);
    _exit(got == 2 && line[0] == 'x' && line[1] == '\n' ? 0 : kReadOther);
  }
  close(slave);
  std::string output;
  bool typedRaw = false;
  bool typedCooked = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    }
    if (!typedRaw && output.find(kEnter) != std::string::npos) {
      typedRaw = write(master, "\x03", 1) == 1;
    }
    if (!typedCooked && output.find(kReleased) != std::string::npos) {
      typedCooked = write(master, "\x03x\n", 3) == 3;
    }
  }
  close(master);
  EXPECT_TRUE(typedRaw && typedCooked) << output;
  EXPECT_EQ(Signalled(status), "exited with 0") << output;
}

}  // namespace
}  // namespace glyphsmith::terminal
