#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphsmith::convert {

// No input is read past this, whatever it is (a device never ends).
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{64} << 20;

// A file open for reading, closed when it goes: a name, or "-" for standard
// input (left open). Anything but a directory is read, a pipe or a device
// too. Every failure throws ConvertFailure naming the file.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Appends up to `count` bytes read on from where reading stands; false
  // once the file has no more. Throws once the file holds more than
  // kMaxInputBytes.
  bool ReadMore(std::string& bytes, std::size_t count);

  // A regular file, whose length is known and which can be read anywhere.
  bool seekable() const { return seekable_; }
  // For a seekable file: the bytes from where reading started to the end.
  std::uint64_t size() const { return size_; }
  // For a seekable file: up to `count` bytes at `offset` (counted from where
  // reading started), without moving where reading stands.
  std::string ReadAt(std::uint64_t offset, std::size_t count);

  // The name for messages.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  bool seekable_ = false;
  std::uint64_t start_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
};

}  // namespace glyphsmith::convert
