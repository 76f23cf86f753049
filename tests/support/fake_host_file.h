#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "art/picture_lines.h"
#include "errors/failure_codes.h"
#include "files/host_file.h"

namespace glyphsmith::testing {

enum class HostOp {
  kOpenForWriting,
  kOpenForReading,
  kOpenForRawAccess,
  kWrite,
  kReadLine,
  kLength,
  kReadBytes,
  kClose,
};

// One call made on the fake, in order.
struct HostCall {
  HostOp op = HostOp::kOpenForWriting;
  std::string name;                      // the opens
  WriteMode mode = WriteMode::kInPlace;  // OpenForWriting
  std::int64_t length = 0;               // OpenForWriting
  std::string bytes;        // Write: the bytes given; ReadLine, ReadBytes: the bytes returned
  std::int64_t offset = 0;  // ReadBytes
  std::size_t count = 0;    // ReadBytes
  int failedWith = 0;       // the code thrown, 0 when the call succeeded
};

// A HostFile over names held in memory. Lines are read by the program's own
// reader, so a command sees what it would see on a real file. Any call can be
// told to fail with any code; the failure then has the effect a real one has:
// a failed open leaves nothing open, a failed write or close leaves the file
// closed (and a safe replacement dropped), any other failure leaves it open.
// A file written in place is written over from its start and cut to what was
// written at the close, as on the host.
class FakeHostFile final : public HostFile {
 public:
  // The host's files: name to content.
  std::map<std::string, std::string> files;
  // Names that may only be read: writing them fails with 75, raw access falls
  // back to reading.
  std::set<std::string> readOnly;

  // The `callNumber`th call of `op` (counted from 1 over the fake's life)
  // fails with `code` instead of doing its work.
  void FailOn(HostOp op, int callNumber, FailureCode code);
  // The next call of `op` not yet told to fail does.
  void FailNext(HostOp op, FailureCode code);

  const std::vector<HostCall>& calls() const { return calls_; }
  // The calls as short lines, e.g. "OpenForWriting pic kReplaceSafely",
  // "Write 1920 bytes -> 61", "Close".
  std::vector<std::string> CallLog() const;

  void OpenForWriting(std::string_view name, WriteMode mode, std::int64_t length) override;
  void OpenForReading(std::string_view name) override;
  void OpenForRawAccess(std::string_view name) override;
  void Write(std::string_view bytes) override;
  std::string ReadLine() override;
  std::int32_t Length() override;
  std::string ReadBytes(std::int64_t offset, std::size_t count) override;
  void Close() override;
  void Abandon() noexcept override;
  bool IsOpen() const override { return open_; }

 private:
  enum class Use { kWrite, kLines, kRaw };

  HostCall& Record(HostOp op);
  // Throws the failure set for the call just recorded, if any, after
  // `effect` has given it a real failure's effect.
  template <typename Effect>
  void InjectedFailure(Effect&& effect);
  [[noreturn]] void Throw(FailureCode code);
  std::string& Content();

  std::vector<HostCall> calls_;
  std::map<HostOp, int> callCounts_;
  std::map<std::pair<HostOp, int>, FailureCode> failures_;
  bool open_ = false;
  Use use_ = Use::kWrite;
  bool mayRead_ = false;
  bool mayWrite_ = false;
  std::string name_;
  // kReplaceSafely: what the file will hold after a successful close.
  bool replacing_ = false;
  std::string replacement_;
  // Writing in place: the bytes written so far.
  std::size_t written_ = 0;
  art::PictureLineReader lines_;
};

}  // namespace glyphsmith::testing
