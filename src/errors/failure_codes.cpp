/*
 * Turns a failure number into its message by a linear search of a constant table, with one fixed
 * text for numbers the table lacks.
 */
#include "errors/failure_codes.h"

#include <array>
#include <utility>

namespace glyphsmith {

namespace {

// Each of the 16 codes has one row. A new code needs a row here and a larger count, or its message
// falls back to the fixed text.
constexpr std::array<std::pair<FailureCode, std::string_view>, 16> kMessages{{
    {FailureCode::kIllegalFunctionCall, "Illegal function call"},
    {FailureCode::kOutOfMemory, "Out of memory"},
    {FailureCode::kOutOfStringSpace, "Out of string space"},
    {FailureCode::kBadFileNameOrNumber, "Bad file name or number"},
    {FailureCode::kFileNotFound, "File not found"},
    {FailureCode::kDeviceIoError, "Device I/O error"},
    {FailureCode::kDiskFull, "Disk full"},
    {FailureCode::kInputPastEndOfFile, "Input past end of file"},
    {FailureCode::kBadFileName, "Bad file name"},
    {FailureCode::kTooManyFiles, "Too many files"},
    {FailureCode::kDeviceUnavailable, "Device unavailable"},
    {FailureCode::kPermissionDenied, "Permission denied"},
    {FailureCode::kDiskNotReady, "Disk not ready"},
    {FailureCode::kDiskMediaError, "Disk-media error"},
    {FailureCode::kPathFileAccessError, "Path/File access error"},
    {FailureCode::kPathNotFound, "Path not found"},
}};

}  // namespace

// Takes a plain int, so a number outside the enum can be asked about: 53 gives "File not found",
// 54 matches no row and reaches the last return.
std::string_view FailureMessage(int code) {
  for (const auto& [c, message] : kMessages) {
    if (CodeNumber(c) == code) return message;
  }
  return "Unprintable error";
}

}  // namespace glyphsmith
