#pragma once

#include <cstdint>
#include <string_view>

namespace glyphsmith {

// The numbers a failure can carry. The user only ever sees the number; the
// message text is for reports made when no error bar can show it.
enum class FailureCode : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

constexpr int CodeNumber(FailureCode code) {
  return static_cast<int>(code);
}

// The message text of a code; codes outside the table read "Unprintable error".
std::string_view FailureMessage(int code);

}  // namespace glyphsmith
