// The terminal is given back however the process dies. Each case runs in a
// child process on a pseudo-terminal, in a session of its own, so that no
// signal the child raises can reach the test's own process group.

#include "console/tty_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace glyphsmith::console {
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

// Signals whose default action ends the process: the terminal comes back,
// then the signal ends the process as it would have.
TEST(TtyRestoreTest, TerminatingSignalsGiveTheTerminalBackAndStillEndTheProcess) {
  for (const int sig : {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ}) {
    SCOPED_TRACE(std::string("signal ") + strsignal(sig));
    const Outcome outcome = RunArmed([] {}, [sig](int) { raise(sig); });
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(Signalled(outcome.status), "killed by signal " + std::to_string(sig));
    EXPECT_EQ(outcome.output, std::string(kEnter) + std::string(kLeave));
    EXPECT_TRUE(outcome.cooked);
  }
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

}  // namespace
}  // namespace glyphsmith::console
