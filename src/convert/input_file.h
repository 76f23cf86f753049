#pragma once

#include <cstddef>
#include <string>

namespace glyphsmith::convert {

// Which files an InputFile accepts.
enum class InputKind {
  kAny,          // whatever can be read: a pipe too
  kRegularOnly,  // as the editor's load: a pipe or a device is refused, so no read waits
};

// A file open for reading, closed when it goes. Every failure throws
// ConvertFailure naming the file.
class InputFile {
 public:
  InputFile(const std::string& path, InputKind kind);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Appends up to `count` bytes to `bytes`; false once the file has no more.
  bool ReadMore(std::string& bytes, std::size_t count);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// The whole file, refused when it holds more than `limit` bytes.
std::string ReadWholeFile(const std::string& path, std::size_t limit);

}  // namespace glyphsmith::convert
