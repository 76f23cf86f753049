/*
 * Runs the convert command in a forked child and collects its exit status or signal and its
 * output. Both public functions go through Run, which redirects the child's descriptors and calls
 * prepare and RunConvert there, while the parent feeds and drains the pipes from one poll loop and
 * then waits for the child.
 */
#include "convert/convert_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <sstream>

#include "convert/convert_command.h"

namespace glyphsmith::convert {

namespace {

void WriteAllTo(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

ChildRun Run(const std::vector<std::string>& args, int input, const std::string* feed, int output,
             const std::function<void()>& prepare) {
  std::array<int, 2> inPipe{-1, -1};
  std::array<int, 2> outPipe{-1, -1};
  std::array<int, 2> errPipe{-1, -1};
  // A failed pipe or fork returns status -1 with signal 0, which sets it apart from a child ended
  // by a signal.
  if (feed != nullptr && ::pipe(inPipe.data()) != 0) return {};
  if (feed != nullptr) input = inPipe[0];
  if (output == kPipeToParent && ::pipe(outPipe.data()) != 0) return {};
  if (::pipe(errPipe.data()) != 0) return {};
  // Text still buffered at the fork would be copied into the child and written a second time by
  // its own flush.
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    // If the child kept a write end of its own input pipe, it would never see the end of its
    // input.
    if (feed != nullptr) {
      ::close(inPipe[0]);
      ::close(inPipe[1]);
    }
    ::dup2(output == kPipeToParent ? outPipe[1] : output, STDOUT_FILENO);
    if (output == kPipeToParent) {
      ::close(outPipe[0]);
      ::close(outPipe[1]);
    }
    ::close(errPipe[0]);
    if (prepare) prepare();
    // The error text reaches the pipe only after the command returns, so a child killed before
    // that leaves run.err empty.
    std::ostringstream err;
    const int status = RunConvert(args, std::cout, err, "20240229");
    std::cout.flush();
    WriteAllTo(errPipe[1], err.str());
    ::_exit(status);
  }
  ::close(errPipe[1]);
  // The parent's write ends must be closed, or the reads below would never reach end of file and
  // the loop would not end.
  if (output == kPipeToParent) ::close(outPipe[1]);
  if (feed != nullptr) {
    ::close(inPipe[0]);
    ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
  }
  ChildRun run;
  std::array<pollfd, 3> fds{
      {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}}};
  std::array<std::string*, 2> into{&run.out, &run.err};
  std::size_t fed = 0;
  if (feed != nullptr && feed->empty()) {
    ::close(inPipe[1]);
    fds[2].fd = -1;
  }
  // Feeding and draining share one loop because a child blocked on a full output pipe stops
  // reading; a parent blocked on writing its input would then never drain it, hence the
  // non-blocking write end.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) break;
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      // The child may stop reading early, as it should past a limit.
      const ssize_t n = (fds[2].revents & POLLOUT) != 0
                            ? ::write(fds[2].fd, feed->data() + fed, feed->size() - fed)
                            : -1;
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == feed->size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
    for (std::size_t i = 0; i < into.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  int wait = 0;
  ::waitpid(pid, &wait, 0);
  if (WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
  if (WIFSIGNALED(wait)) run.signal = WTERMSIG(wait);
  return run;
}

}  // namespace

ChildRun RunInChild(const std::vector<std::string>& args, int input, int output,
                    const std::function<void()>& prepare) {
  return Run(args, input, nullptr, output, prepare);
}

ChildRun RunInChildFed(const std::vector<std::string>& args, const std::string& input, int output,
                       const std::function<void()>& prepare) {
  return Run(args, -1, &input, output, prepare);
}

}  // namespace glyphsmith::convert
