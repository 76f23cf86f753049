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

// Whether a failure was reported while it lived. A procedure goes on after a
// failed step, so this is how it tells afterwards that every step did its work.
class FailureTally {
 public:
  FailureTally();
  bool Clean() const;

 private:
  unsigned long start_;
};

// Where a step stands among the steps being run: its nesting depth (1 for a
// step run outside any other step) and its number among the steps run so far
// at that depth inside the enclosing step.
struct StepPlace {
  int depth = 0;
  int number = 0;
  friend bool operator==(const StepPlace&, const StepPlace&) = default;
};

namespace step_detail {
// Set only while a test has scheduled a fault; RunStep pays one load otherwise.
extern bool g_counting;
void EnterStep();
void LeaveStep();
// Throws the scheduled Failure when the step ending now is the chosen one.
void FailIfChosen();
}  // namespace step_detail

// Runs one numbered step of a procedure. A failure abandons the step where it
// happened (what it did before stays done), goes to the failure handler, and
// RunStep returns so that the caller goes on with its next step.
template <typename StepBody>
void RunStep(StepBody&& body) {
  struct Counted {
    bool on = step_detail::g_counting;
    Counted() {
      if (on) step_detail::EnterStep();
    }
    ~Counted() {
      if (on) step_detail::LeaveStep();
    }
  };
  try {
    Counted counted;
    std::forward<StepBody>(body)();
    if (counted.on) step_detail::FailIfChosen();
  } catch (const Failure& failure) {
    ReportFailure(failure.code());
  } catch (const std::bad_alloc&) {
    ReportFailure(CodeNumber(FailureCode::kOutOfMemory));
  }
}

// Runs `body`, whose memory is for texts: a layer, a buffer, a piece of one, a
// line read or written, a typed name. Memory running out there is out of
// string space (14); RunStep gives every other allocation 7.
template <typename Body>
decltype(auto) WithTextMemory(Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    Fail(FailureCode::kOutOfStringSpace);
  }
}

// One numbered step that builds or grows texts only.
template <typename StepBody>
void RunTextStep(StepBody&& body) {
  RunStep([&] { WithTextMemory(std::forward<StepBody>(body)); });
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

// Test seam: the step at `place`, counted from the scope's start, fails with
// `code` as it ends, once (what it did stays done, its label is set). Lets
// tests drive a failure into steps that cannot fail on their own and check the
// label shown and where the work goes on.
class ScopedStepFault {
 public:
  ScopedStepFault(StepPlace place, int code);
  ~ScopedStepFault();
  ScopedStepFault(const ScopedStepFault&) = delete;
  ScopedStepFault& operator=(const ScopedStepFault&) = delete;
  bool fired() const;
};

}  // namespace glyphsmith
