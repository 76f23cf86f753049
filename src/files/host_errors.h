#pragma once

#include "errors/failure_codes.h"

namespace glyphsmith {

// What the host was asked to do when it refused. Some errors mean different
// things at different steps: no room at an open is no room for a new file,
// no room at a write is a full medium.
enum class HostAction {
  kOpenExisting,  // opening a name that must exist (reading lines)
  kOpenOrCreate,  // opening that may create the name (writing, raw access)
  kRead,
  kWrite,  // also the flush and the replace at the close
};

// The failure code for the host error `error` (an errno value) met during
// `action`. For a name that does not exist (ENOENT), `onlyNameMissing` says
// that every directory of the path does exist.
FailureCode HostFailureCode(int error, HostAction action, bool onlyNameMissing = false);

// Fail(HostFailureCode(...)).
[[noreturn]] void FailHost(int error, HostAction action, bool onlyNameMissing = false);

}  // namespace glyphsmith
