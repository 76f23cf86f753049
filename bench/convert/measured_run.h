#pragma once

// One run of a program in a child process: its exit status, peak resident
// memory (wait4's rusage) and wall time, for the converter's figures.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace glyphsmith::bench {

struct Run {
  int status = -1;
  double peakMiB = 0;
  double seconds = 0;
  std::string message;  // the first line of standard error
};

// The program with `args`, standard input from `input`, standard output to
// /dev/null.
inline Run Measure(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input) {
  int errPipe[2];
  if (::pipe(errPipe) != 0) return {};
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  Run run;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(errPipe[0], buffer, sizeof buffer)) > 0)
    run.message.append(buffer, static_cast<std::size_t>(n));
  ::close(errPipe[0]);
  int wait = 0;
  rusage usage{};
  ::wait4(pid, &wait, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  run.message = run.message.substr(0, run.message.find('\n'));
  return run;
}

}  // namespace glyphsmith::bench
