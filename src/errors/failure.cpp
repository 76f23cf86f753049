/*
 * Raises failures by code and looks their text up when asked.
 */
#include "errors/failure.h"

namespace glyphsmith {

const char* Failure::what() const noexcept {
  // Each message is a string literal, so data() is zero-terminated.
  return FailureMessage(code_).data();
}

void Fail(FailureCode code) {
  throw Failure(code);
}

}  // namespace glyphsmith
