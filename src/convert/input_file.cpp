/*
 * Wraps a descriptor, opened from a path or borrowed from standard input, for reading onwards or
 * at an offset. The constructor settles what the later calls depend on: the descriptor, whether it
 * is owned, and a regular file's start and length. ReadMore moves the descriptor's position and
 * counts what it took against kMaxInputBytes, while ReadAt does neither.
 */
#include "convert/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "convert/convert_failure.h"
#include "convert/shown_name.h"

namespace glyphsmith::convert {

namespace {

[[noreturn]] void FailWith(const std::string& name, int error) {
  throw ConvertFailure(name + ": " + std::strerror(error));
}

}  // namespace

InputFile::InputFile(const std::string& path) : name_(ShownInput(path)) {
  if (path == kStandardStreamName) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) FailWith(name_, errno);
    owned_ = true;
  }
  struct stat st {};
  int error = ::fstat(fd_, &st) == 0 ? 0 : errno;
  if (error == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
  if (error == 0 && S_ISREG(st.st_mode)) {
    // Standard input may stand anywhere in the file it was given.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // A position past the end would make size_ wrap below zero, so such an input counts as not
    // seekable.
    if (at >= 0 && at <= st.st_size) {
      seekable_ = true;
      start_ = static_cast<std::uint64_t>(at);
      size_ = static_cast<std::uint64_t>(st.st_size) - start_;
    }
  }
  if (error != 0) {
    // The destructor does not run when a constructor throws, so an opened descriptor is closed
    // here.
    if (owned_) ::close(fd_);
    FailWith(name_, error);
  }
}

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

bool InputFile::ReadMore(std::string& bytes, std::size_t count) {
  // One byte past the limit is asked for only to learn that there is more.
  const std::uint64_t left = kMaxInputBytes - std::min(read_, kMaxInputBytes);
  // With 10 bytes left a larger count is cut to 10; with none left one byte is still asked for, as
  // a read of 0 bytes would look like the end.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left == 0 ? 1 : left));
  const std::size_t before = bytes.size();
  bytes.resize(before + count);
  for (;;) {
    const ssize_t got = ::read(fd_, bytes.data() + before, count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      bytes.resize(before);
      FailWith(name_, error);
    }
    bytes.resize(before + static_cast<std::size_t>(got));
    read_ += static_cast<std::uint64_t>(got);
    if (read_ > kMaxInputBytes) {
      throw ConvertFailure(name_ + ": more than " + std::to_string(kMaxInputBytes >> 20) +
                           " MiB; no input is read past that");
    }
    return got > 0;
  }
}

std::string InputFile::ReadAt(std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  // pread may give less than asked, so it is repeated until the file ends. With start_ at 100,
  // offset 20 reads from byte 120.
  while (done < count) {
    const ssize_t got =
        ::pread(fd_, bytes.data() + done, count - done, static_cast<off_t>(start_ + offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWith(name_, errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace glyphsmith::convert
