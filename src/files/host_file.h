#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphsmith {

// A line read from a file keeps fewer bytes than this, or is given up.
inline constexpr std::int64_t kLongestLineRead = std::int64_t{16} << 20;
// How long a write to a pipe or device may go without a byte being taken, and
// a read of any file without an answer.
inline constexpr std::chrono::seconds kLongestStall{2};

// How an open for writing treats an existing file.
enum class WriteMode {
  // The file is written over from its first byte as the bytes come, and cut
  // to what was written only at the close. A regular file first gets room for
  // the whole length: where the size limit or the medium refuses it, the first
  // write (or the close, if nothing is written) fails and nothing is written,
  // so the old content stays.
  kInPlace,
  // Where the host allows it, the bytes go to a new file that replaces the
  // old one only at a successful close, so a save that fails leaves the old
  // file as it was. Elsewhere the same as kInPlace; the steps and their
  // failure codes are the same either way.
  kReplaceSafely,
};

// The host's files, as the file commands use them. Names are code page 437
// bytes as the user typed them. At most one file is open at a time: opening
// another first abandons the one still open.
//
// Every operation that cannot do its work throws Failure with its code; none
// lets any other exception out. Write, ReadLine, Length and ReadBytes fail with
// kBadFileNameOrNumber while no file is open, and so do Write and ReadLine on a
// file opened for another use, and ReadBytes on one opened for writing.
class HostFile {
 public:
  virtual ~HostFile() = default;

  // A missing file is created; an existing one ends up holding exactly what
  // was written (with kReplaceSafely, by being replaced at the close).
  // `length` is how many bytes the command is going to write. A terminal, and
  // a file this program already holds open (/dev/fd/N leads there), are
  // refused with kPathFileAccessError. The name is opened as typed, links
  // followed by the host, so that it is written only where the host would
  // let it be opened for writing.
  virtual void OpenForWriting(std::string_view name, WriteMode mode, std::int64_t length) = 0;
  // For ReadLine, from the start of the file. Only regular files open, so
  // reading never waits on a device or a pipe. A line that keeps
  // kLongestLineRead bytes (the zeros it drops do not count) is given up: the
  // file is closed and the read fails with kOutOfStringSpace.
  virtual void OpenForReading(std::string_view name) = 0;
  // For Length and ReadBytes (and Write): a missing name is created empty and
  // nothing is ever emptied. When read-write access is refused, write access
  // alone and then read access alone are tried; the use the file was not
  // opened for then fails with kPathFileAccessError. A terminal, and a file
  // this program already holds open, are refused with kPathFileAccessError.
  virtual void OpenForRawAccess(std::string_view name) = 0;

  // Stores the bytes in order, untranslated. A failed write closes the file.
  // Where the file is not a regular one, a write that has had no byte taken
  // for kLongestStall fails with kDeviceIoError.
  virtual void Write(std::string_view bytes) = 0;
  // The next line of a file opened for reading, by the picture rules
  // (art/picture_lines.h). Fails with kInputPastEndOfFile when no byte is
  // left.
  virtual std::string ReadLine() = 0;
  // The length in bytes, kept at most INT32_MAX.
  virtual std::int32_t Length() = 0;
  // Up to `count` bytes from `offset`; fewer only where the file ends.
  //
  // Even a regular file can hold a read for ever (procfs, FUSE, a network
  // file system): ReadLine and ReadBytes fail with kDeviceIoError, and close
  // the file, when a read has had no answer for kLongestStall. A signal that
  // ends the program, come while a read is waited for, ends it there
  // (ProgramEnd), as it would at a wait for a key.
  virtual std::string ReadBytes(std::int64_t offset, std::size_t count) = 0;

  // Everything written reaches the file, then it is closed; the file is
  // closed even when this fails. Closing when no file is open does nothing.
  // A replacement that the host will not put in the old file's place is
  // written into the old file by the in-place rules instead.
  virtual void Close() = 0;
  // Closes without finishing: a file being replaced safely keeps its old
  // content. Never fails; also what destruction does.
  virtual void Abandon() noexcept = 0;

  virtual bool IsOpen() const = 0;
};

}  // namespace glyphsmith
