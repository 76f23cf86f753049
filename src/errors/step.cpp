/*
 * Keeps the process-wide state behind RunStep: the installed handler, a running count of reported
 * failures, and a one-shot fault that finds its step by counting the steps begun at each depth. A
 * tally compares that running count with the value it had at its own start.
 */
#include "errors/step.h"

#include <array>

namespace glyphsmith {

namespace {

FailureHandler* g_handler = nullptr;
unsigned long g_failuresReported = 0;

constexpr int kMaxDepth = 64;

struct FaultSchedule {
  StepPlace place;
  int code = 0;
  bool fired = false;
  int depth = 0;
  // Indexed by depth, from 1. At depth 64 EnterStep still clears slot 65, hence the two extra
  // slots.
  std::array<int, kMaxDepth + 2> counts{};
};

FaultSchedule g_fault;

}  // namespace

namespace step_detail {

bool g_counting = false;

void EnterStep() {
  FaultSchedule& f = g_fault;
  if (f.depth >= kMaxDepth) return;
  ++f.depth;
  ++f.counts[static_cast<std::size_t>(f.depth)];
  // Numbering restarts inside each step: the first step nested in the second outer one is {2, 1}.
  f.counts[static_cast<std::size_t>(f.depth + 1)] = 0;
}

void FailIfChosen() {
  FaultSchedule& f = g_fault;
  const StepPlace here{f.depth, f.counts[static_cast<std::size_t>(f.depth)]};
  if (f.fired || here != f.place) return;
  // Marked before the throw, so a later match of the same place does not fire again.
  f.fired = true;
  throw Failure(static_cast<FailureCode>(f.code));
}

void LeaveStep() {
  if (g_fault.depth > 0) --g_fault.depth;
}

}  // namespace step_detail

ScopedStepFault::ScopedStepFault(StepPlace place, int code) {
  g_fault = FaultSchedule{};
  g_fault.place = place;
  g_fault.code = code;
  step_detail::g_counting = true;
}

ScopedStepFault::~ScopedStepFault() {
  step_detail::g_counting = false;
  g_fault = FaultSchedule{};
}

bool ScopedStepFault::fired() const {
  return g_fault.fired;
}

FailureHandler* InstallFailureHandler(FailureHandler* handler) {
  FailureHandler* previous = g_handler;
  g_handler = handler;
  return previous;
}

FailureTally::FailureTally() : start_(g_failuresReported) {}

bool FailureTally::Clean() const {
  return g_failuresReported == start_;
}

void ReportFailure(int code) {
  // Counted before the handler runs, so a tally sees the failure even if the handler throws.
  ++g_failuresReported;
  if (g_handler == nullptr) throw UntrappedFailure{code};
  g_handler->HandleFailure(code);
}

}  // namespace glyphsmith
