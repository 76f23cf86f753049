#include "errors/step.h"

namespace glyphsmith {

namespace {

FailureHandler* g_handler = nullptr;

}  // namespace

FailureHandler* InstallFailureHandler(FailureHandler* handler) {
  FailureHandler* previous = g_handler;
  g_handler = handler;
  return previous;
}

void ReportFailure(int code) {
  if (g_handler == nullptr) throw UntrappedFailure{code};
  g_handler->HandleFailure(code);
}

}  // namespace glyphsmith
