#pragma once

#include <new>
#include <utility>

#include "errors/failure.h"

namespace glyphsmith {

// Where failures go. Until the program arms its error trap, a failure stops the
// program (UntrappedFailure); afterwards the trap shows its bar and returns
// when the user chooses to go on.
class FailureHandler {
 public:
  virtual ~FailureHandler() = default;
  // Returns to let the interrupted work go on; throws ProgramEnd or
  // UntrappedFailure to stop.
  virtual void HandleFailure(int code) = 0;
};

// Installs the process's failure handler; nullptr restores the untrapped
// default. Returns the handler it replaced.
FailureHandler* InstallFailureHandler(FailureHandler* handler);

// Hands a failure to the installed handler.
void ReportFailure(int code);

// Runs one numbered step of a procedure. A failure abandons the step where it
// happened (what it did before stays done), goes to the failure handler, and
// RunStep returns so that the caller goes on with its next step.
template <typename StepBody>
void RunStep(StepBody&& body) {
  try {
    std::forward<StepBody>(body)();
  } catch (const Failure& failure) {
    ReportFailure(failure.code());
  } catch (const std::bad_alloc&) {
    ReportFailure(CodeNumber(FailureCode::kOutOfMemory));
  }
}

// Scoped replacement of the failure handler, for tests and for the trap.
class ScopedFailureHandler {
 public:
  explicit ScopedFailureHandler(FailureHandler& handler)
      : previous_(InstallFailureHandler(&handler)) {}
  ~ScopedFailureHandler() { InstallFailureHandler(previous_); }
  ScopedFailureHandler(const ScopedFailureHandler&) = delete;
  ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

 private:
  FailureHandler* previous_;
};

}  // namespace glyphsmith
