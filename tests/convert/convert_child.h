#pragma once

#include <functional>
#include <string>
#include <vector>

namespace glyphsmith::convert {

// What a forked child running the command did.
struct ChildRun {
  int status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;   // that signal
  std::string out;  // standard output, when the child was given a pipe for it
  std::string err;  // what the command wrote to its error stream
};

inline constexpr int kPipeToParent = -1;

// Runs the command as the program does, in a forked child whose standard
// input is `input` and standard output `output` (kPipeToParent: a pipe read
// into `out`), after `prepare` ran there (dropping privileges, limits). The
// child's signal dispositions are the defaults, as a shell leaves them.
ChildRun RunInChild(const std::vector<std::string>& args, int input, int output,
                    const std::function<void()>& prepare = {});

// The same with `input` fed to its standard input through a pipe.
ChildRun RunInChildFed(const std::vector<std::string>& args, const std::string& input, int output,
                       const std::function<void()>& prepare = {});

}  // namespace glyphsmith::convert
