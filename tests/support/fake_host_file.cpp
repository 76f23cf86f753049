/*
 * Plays the host's files from a map in memory and keeps a log of the calls made on it. An
 * operation first records itself, which also counts it, and then looks up a failure set for that
 * operation and count; only after that does it check its own preconditions and touch the content.
 * The opens set what the later calls may do, and Close or Abandon ends that state. A safe
 * replacement is gathered apart from the map and moved into it only by a Close that succeeds.
 */
#include "support/fake_host_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "errors/failure.h"

namespace glyphsmith::testing {

namespace {

std::string_view OpName(HostOp op) {
  switch (op) {
    case HostOp::kOpenForWriting:
      return "OpenForWriting";
    case HostOp::kOpenForReading:
      return "OpenForReading";
    case HostOp::kOpenForRawAccess:
      return "OpenForRawAccess";
    case HostOp::kWrite:
      return "Write";
    case HostOp::kReadLine:
      return "ReadLine";
    case HostOp::kLength:
      return "Length";
    case HostOp::kReadBytes:
      return "ReadBytes";
    case HostOp::kClose:
      return "Close";
  }
  return "?";
}

}  // namespace

void FakeHostFile::FailOn(HostOp op, int callNumber, FailureCode code) {
  failures_[{op, callNumber}] = code;
}

// Counts on from the calls already made and skips numbers already taken: after two writes, calling
// this twice for kWrite fails the third and the fourth.
void FakeHostFile::FailNext(HostOp op, FailureCode code) {
  int callNumber = callCounts_[op] + 1;
  while (failures_.contains({op, callNumber}))
    ++callNumber;
  FailOn(op, callNumber, code);
}

std::vector<std::string> FakeHostFile::CallLog() const {
  std::vector<std::string> log;
  for (const HostCall& call : calls_) {
    std::string line(OpName(call.op));
    switch (call.op) {
      case HostOp::kOpenForWriting:
        line += " " + call.name +
                (call.mode == WriteMode::kReplaceSafely ? " kReplaceSafely" : " kInPlace");
        break;
      case HostOp::kOpenForReading:
      case HostOp::kOpenForRawAccess:
        line += " " + call.name;
        break;
      case HostOp::kWrite:
        line += " " + std::to_string(call.bytes.size()) + " bytes";
        break;
      case HostOp::kReadBytes:
        line += " " + std::to_string(call.count) + " at " + std::to_string(call.offset);
        break;
      case HostOp::kReadLine:
      case HostOp::kLength:
      case HostOp::kClose:
        break;
    }
    if (call.failedWith != 0) line += " -> " + std::to_string(call.failedWith);
    log.push_back(std::move(line));
  }
  return log;
}

// The count is raised here, so during the call it is that call's own number, from 1. The reference
// returned points into a vector and holds only until the next Record.
HostCall& FakeHostFile::Record(HostOp op) {
  HostCall call;
  call.op = op;
  calls_.push_back(std::move(call));
  ++callCounts_[op];
  return calls_.back();
}

template <typename Effect>
void FakeHostFile::InjectedFailure(Effect&& effect) {
  // Reads the operation from the last logged call, so Record must come first. The effect runs
  // before the throw, since nothing after the throw would run.
  const HostOp op = calls_.back().op;
  const auto found = failures_.find({op, callCounts_[op]});
  if (found == failures_.end()) return;
  effect();
  Throw(found->second);
}

void FakeHostFile::Throw(FailureCode code) {
  calls_.back().failedWith = CodeNumber(code);
  Fail(code);
}

// During a safe replacement the map still holds the old content, so Length and Write work on the
// new bytes instead.
std::string& FakeHostFile::Content() {
  return replacing_ ? replacement_ : files[name_];
}

void FakeHostFile::OpenForWriting(std::string_view name, WriteMode mode, std::int64_t length) {
  // Dropping the earlier file comes first, so an open that fails leaves nothing open.
  Abandon();
  HostCall& call = Record(HostOp::kOpenForWriting);
  call.name = name;
  call.mode = mode;
  call.length = length;
  InjectedFailure([] {});
  const std::string key(name);
  if (readOnly.contains(key)) Throw(FailureCode::kPathFileAccessError);
  open_ = true;
  use_ = Use::kWrite;
  mayRead_ = false;
  mayWrite_ = true;
  name_ = key;
  // As on the host, only an existing file is replaced; a new one is made at
  // the open.
  replacing_ = mode == WriteMode::kReplaceSafely && files.contains(key);
  // Makes an empty entry for a new name and leaves an existing file's content as it is.
  files[key];
}

void FakeHostFile::OpenForReading(std::string_view name) {
  Abandon();
  Record(HostOp::kOpenForReading).name = name;
  InjectedFailure([] {});
  const auto found = files.find(std::string(name));
  if (found == files.end()) Throw(FailureCode::kFileNotFound);
  open_ = true;
  use_ = Use::kLines;
  mayRead_ = true;
  mayWrite_ = false;
  name_ = found->first;
  lines_.Append(found->second);
  lines_.Finish();
}

void FakeHostFile::OpenForRawAccess(std::string_view name) {
  Abandon();
  Record(HostOp::kOpenForRawAccess).name = name;
  InjectedFailure([] {});
  name_ = name;
  files[name_];  // a missing name is created empty
  open_ = true;
  use_ = Use::kRaw;
  mayRead_ = true;
  mayWrite_ = !readOnly.contains(name_);
}

void FakeHostFile::Write(std::string_view bytes) {
  Record(HostOp::kWrite).bytes = bytes;
  InjectedFailure([this] { Abandon(); });
  if (!open_ || use_ == Use::kLines) Throw(FailureCode::kBadFileNameOrNumber);
  if (!mayWrite_) Throw(FailureCode::kPathFileAccessError);
  if (replacing_ || use_ == Use::kRaw) {
    Content() += bytes;
    return;
  }
  std::string& content = Content();
  // Overwrites what is there and grows past its end: with 10 bytes held and 8 written, a write of
  // 5 replaces the last 2 and leaves 13.
  content.replace(written_, std::min(bytes.size(), content.size() - written_), bytes);
  written_ += bytes.size();
}

std::string FakeHostFile::ReadLine() {
  Record(HostOp::kReadLine);
  InjectedFailure([] {});
  if (!open_ || use_ != Use::kLines) Throw(FailureCode::kBadFileNameOrNumber);
  std::string line;
  for (;;) {
    switch (lines_.Next(line)) {
      case art::LineStatus::kLine:
        calls_.back().bytes = line;
        return line;
      case art::LineStatus::kEnd:
        Throw(FailureCode::kInputPastEndOfFile);
      case art::LineStatus::kNeedMore:
        lines_.Finish();  // every byte was given at the open
        break;
    }
  }
}

std::int32_t FakeHostFile::Length() {
  Record(HostOp::kLength);
  InjectedFailure([] {});
  if (!open_) Throw(FailureCode::kBadFileNameOrNumber);
  const std::size_t size = Content().size();
  return size >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
}

std::string FakeHostFile::ReadBytes(std::int64_t offset, std::size_t count) {
  HostCall& call = Record(HostOp::kReadBytes);
  call.offset = offset;
  call.count = count;
  InjectedFailure([] {});
  if (!open_ || use_ == Use::kWrite) Throw(FailureCode::kBadFileNameOrNumber);
  if (!mayRead_) Throw(FailureCode::kPathFileAccessError);
  // Refused before the cast below, which would turn a negative offset into a huge one.
  if (offset < 0) Throw(FailureCode::kIllegalFunctionCall);
  const std::string& content = Content();
  const auto start = static_cast<std::size_t>(offset);
  // With 10 bytes held, 5 asked for at 8 gives 2, and any offset from 10 on gives none; substr
  // itself throws when the start is past the end.
  std::string bytes = start < content.size() ? content.substr(start, count) : std::string();
  calls_.back().bytes = bytes;
  return bytes;
}

void FakeHostFile::Close() {
  Record(HostOp::kClose);
  if (!open_) return;
  // A failure here comes before the content is settled: a replacement is lost and the old file
  // stays, while a file written in place keeps its uncut tail.
  InjectedFailure([this] { Abandon(); });
  if (replacing_) {
    files[name_] = std::move(replacement_);
  } else if (use_ == Use::kWrite) {
    // Cuts off the old tail: 4 bytes written over 10 leave 4, and no write at all leaves the file
    // empty.
    files[name_].resize(written_);
  }
  Abandon();
}

// Leaves the map alone, so bytes written in place or raw stay. Close calls it last because it
// clears the name and the count that Close still needs.
void FakeHostFile::Abandon() noexcept {
  open_ = false;
  replacing_ = false;
  replacement_.clear();
  written_ = 0;
  name_.clear();
  lines_ = art::PictureLineReader{};
}

}  // namespace glyphsmith::testing
