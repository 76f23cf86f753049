#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/host_file.h"
#include "files/picture_reader.h"

namespace glyphsmith {

// HostFile over the Unix file system. Names are turned into UTF-8 paths here,
// at the host boundary; a name holding a control code is malformed.
class UnixHostFile final : public HostFile {
 public:
  UnixHostFile() = default;
  ~UnixHostFile() override { Abandon(); }
  UnixHostFile(const UnixHostFile&) = delete;
  UnixHostFile& operator=(const UnixHostFile&) = delete;

  void OpenForWriting(std::string_view name, WriteMode mode) override;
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

  void OpenInPlace(const std::string& path);
  bool OpenReplacement(const std::string& path);
  void WriteAll(std::string_view bytes);
  std::string ReadLineFromFile();
  std::string ReadBytesFromFile(std::int64_t offset, std::size_t count);
  void CloseFile();

  int fd_ = -1;
  Use use_ = Use::kWrite;
  // Raw access may have fallen back to one direction.
  bool mayRead_ = false;
  bool mayWrite_ = false;
  // A regular file, as opposed to a device or a FIFO.
  bool regular_ = false;
  PictureReader lines_;
  // While a file is replaced safely: the hidden file beside it that the bytes
  // go to, and the path it is renamed over at the close. Empty otherwise.
  std::string replacementPath_;
  std::string targetPath_;
};

}  // namespace glyphsmith
