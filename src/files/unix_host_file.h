#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "art/picture_lines.h"
#include "files/host_file.h"
#include "files/read_aside.h"

namespace glyphsmith {

// The few host calls whose failures cannot be brought about on demand on a
// real file system (a file system that reserves no blocks, a refused rename,
// a write-back that fails), and the clock that a stalled write or read is
// timed on. Each call gives 0 or an errno value.
struct HostCalls {
  // fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length).
  std::function<int(int fd, off_t length)> reserveBlocks;
  // fsync(fd).
  std::function<int(int fd)> flush;
  std::function<int(const std::string& from, const std::string& to)> rename;
  std::function<std::chrono::steady_clock::time_point()> now;
  // Whether a signal has come that ends the program: a read that is waited
  // for then ends it, as a wait for a key would. Never, unless the program
  // says so.
  std::function<bool()> ending;

  static HostCalls Real();
};

// HostFile over the Unix file system. Names are turned into UTF-8 paths here,
// at the host boundary; a name holding a control code is malformed.
class UnixHostFile final : public HostFile {
 public:
  explicit UnixHostFile(HostCalls calls = HostCalls::Real()) : calls_(std::move(calls)) {}
  ~UnixHostFile() override { Abandon(); }
  UnixHostFile(const UnixHostFile&) = delete;
  UnixHostFile& operator=(const UnixHostFile&) = delete;

  void OpenForWriting(std::string_view name, WriteMode mode, std::int64_t length) override;
  void OpenForReading(std::string_view name) override;
  void OpenForRawAccess(std::string_view name) override;
  void Write(std::string_view bytes) override;
  std::string ReadLine() override;
  std::int32_t Length() override;
  std::string ReadBytes(std::int64_t offset, std::size_t count) override;
  void Close() override;
  void Abandon() noexcept override;
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  enum class Use { kWrite, kLines, kRaw };

  void OpenInPlace(const std::string& path, std::int64_t length);
  bool OpenReplacement(const std::string& path);
  int ReserveRoom(std::int64_t length);
  void FailIfRoomRefused();
  void WriteAll(std::string_view bytes);
  void AwaitWritable(std::chrono::steady_clock::duration left);
  std::string ReadLineFromFile();
  [[noreturn]] void GiveUpLongLine();
  std::string ReadBytesFromFile(std::int64_t offset, std::size_t count);
  ReadAside::Outcome ReadWaiting(std::size_t count, std::optional<off_t> offset, bool passHoles);
  void CloseFile();
  void PutReplacementInPlace();

  HostCalls calls_;
  int fd_ = -1;
  Use use_ = Use::kWrite;
  // Raw access may have fallen back to one direction.
  bool mayRead_ = false;
  bool mayWrite_ = false;
  // A regular file, as opposed to a device or a FIFO.
  bool regular_ = false;
  art::PictureLineReader lines_;
  ReadAside aside_;
  // While a file is replaced safely: the hidden file beside it that the bytes
  // go to, and the path it is renamed over at the close. Empty otherwise.
  std::string replacementPath_;
  std::string targetPath_;
  // A regular file written in place: it is cut to `written_` at the close.
  bool cutAtClose_ = false;
  std::int64_t written_ = 0;
  // Why the room for the whole length was refused (an errno value), reported
  // by the first write; 0 when nothing is held.
  int heldError_ = 0;
};

}  // namespace glyphsmith
