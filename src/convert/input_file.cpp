#include "convert/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "convert/convert_failure.h"

namespace glyphsmith::convert {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

[[noreturn]] void FailWith(const std::string& path, int error) {
  throw ConvertFailure(path + ": " + std::strerror(error));
}

}  // namespace

InputFile::InputFile(const std::string& path, InputKind kind) : path_(path) {
  // Without O_NONBLOCK the open itself of a FIFO with no writer would wait
  // before the file could be refused.
  const int flags = O_RDONLY | O_CLOEXEC | (kind == InputKind::kRegularOnly ? O_NONBLOCK : 0);
  fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) FailWith(path, errno);
  if (kind == InputKind::kAny) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    FailWith(path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw ConvertFailure(path + ": not a regular file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  ::close(fd_);
}

bool InputFile::ReadMore(std::string& bytes, std::size_t count) {
  const std::size_t before = bytes.size();
  bytes.resize(before + count);
  for (;;) {
    const ssize_t got = ::read(fd_, bytes.data() + before, count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      bytes.resize(before);
      FailWith(path_, error);
    }
    bytes.resize(before + static_cast<std::size_t>(got));
    return got > 0;
  }
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  InputFile file(path, InputKind::kAny);
  std::string bytes;
  while (file.ReadMore(bytes, kReadChunk)) {
    if (bytes.size() > limit) {
      throw ConvertFailure(path + ": larger than " + std::to_string(limit) + " bytes");
    }
  }
  return bytes;
}

}  // namespace glyphsmith::convert
