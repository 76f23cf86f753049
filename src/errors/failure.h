#pragma once

#include <exception>

#include "errors/failure_codes.h"

namespace glyphsmith {

// A step that cannot do its work throws a Failure carrying its code. It is
// never returned to callers: RunStep hands it to the failure handler, and the
// caller goes on with its next step.
class Failure : public std::exception {
 public:
  explicit Failure(FailureCode code) : code_(CodeNumber(code)) {}
  int code() const { return code_; }
  const char* what() const noexcept override;

 private:
  int code_;
};

[[noreturn]] void Fail(FailureCode code);

// Thrown to end the program from anywhere (Esc in the editor, quitting from the
// error bar, Ctrl+C in the line editor). It is not a failure: steps let it
// pass, and main turns it into the exit status after the console has given the
// terminal back.
struct ProgramEnd {
  int status = 0;
  // The screen as it stands is not meant to be left behind (Ctrl+C in the line
  // editor ends the program in the middle of a prompt): the screen found at
  // start comes back before the terminal is given back.
  bool discardScreen = false;
};

// Thrown when a failure cannot be trapped (before the trap is armed, or while
// the trap itself is handling one). main reports it once the terminal is back.
struct UntrappedFailure {
  int code = 0;
};

}  // namespace glyphsmith
