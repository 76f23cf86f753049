#include "files/unix_host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "console/cp437.h"
#include "errors/failure.h"
#include "files/host_errors.h"
#include "files/quiet_write_signals.h"

namespace glyphsmith {

namespace {

// Lines are pulled from the file in pieces of this size, so memory follows the
// lines read rather than the file.
constexpr std::size_t kReadChunk = 64 * 1024;

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
// Fixed and short, so that it fits beside a name of any length the directory
// takes.
constexpr std::string_view kReplacementName = "/.glyphsmith-XXXXXX";
// A stalled write looks again this often, so that a replaced clock is read
// again soon.
constexpr int kStallPollMs = 50;
constexpr mode_t kPermissionBits = 07777;

// Host exceptions become failures: a text or buffer that does not fit is out
// of string space.
template <typename Body>
decltype(auto) Guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Fail(FailureCode::kOutOfStringSpace);
  } catch (const std::length_error&) {
    Fail(FailureCode::kOutOfStringSpace);
  } catch (const std::system_error&) {
    Fail(FailureCode::kDeviceIoError);
  }
}

// The host's name for a typed name: code page 437 bytes become the characters
// they show as, in UTF-8. Control codes have no place in a name.
std::string HostPath(std::string_view name) {
  if (name.empty()) Fail(FailureCode::kBadFileName);
  std::string path;
  path.reserve(name.size());
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) Fail(FailureCode::kBadFileName);
    if (code < 128) {
      path += c;
    } else {
      path += console::GlyphUtf8(code);
    }
  }
  return path;
}

std::string ParentOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opening never waits: not for a FIFO's other end, nor for another process's
// lease on the file. A terminal opened here never becomes the program's own.
int OpenWithoutWaiting(const std::string& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kNewFileMode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The type and size of an open file; on failure the file is closed.
struct stat StatOpen(int fd, HostAction action) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    FailHost(error, action);
  }
  return st;
}

// A terminal is the screen and keyboard the editor runs on: bytes written to
// it would be taken as its commands, and reading it would take the user's
// keys. It is closed before a byte moves. Checked on the open file, so a
// link to a terminal is caught too.
void RefuseTerminal(int fd) {
  if (::isatty(fd) == 1) {
    ::close(fd);
    Fail(FailureCode::kPathFileAccessError);
  }
}

// A file the program itself holds open: its terminal, its wake pipe, anything
// else it keeps. Names such as /dev/fd/N and /proc/self/fd/N lead there, and
// bytes written to them would come back as the program's own input or
// signals, or fill a pipe that nothing but the program reads. `fd` is the
// descriptor just opened, whose file `st` is; it is closed before a byte moves.
void RefuseHeldFile(int fd, const struct stat& st) {
  const auto sameFile = [&](int other) {
    struct stat held {};
    return other != fd && ::fstat(other, &held) == 0 && held.st_dev == st.st_dev &&
           held.st_ino == st.st_ino;
  };
  bool held = false;
  if (DIR* const listing = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
      char* end = nullptr;
      const long other = std::strtol(entry->d_name, &end, 10);
      if (end == entry->d_name || *end != '\0' || other == own) continue;
      if (sameFile(static_cast<int>(other))) {
        held = true;
        break;
      }
    }
    ::closedir(listing);
  } else {
    // No /proc: every descriptor the process may have is looked at.
    rlimit limit{};
    const rlim_t count = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? limit.rlim_cur
                             : 1024;
    for (rlim_t other = 0; other < count && !held; ++other)
      held = sameFile(static_cast<int>(other));
  }
  if (held) {
    ::close(fd);
    Fail(FailureCode::kPathFileAccessError);
  }
}

// Read-write access refused by permission, by the medium or by another
// process's lease, as opposed to the name itself being wrong.
bool AccessRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
         error == EAGAIN || error == EWOULDBLOCK;
}

// Renames the host refuses although writing the old file in place may work:
// a bind-mounted file, a rename across what looks like one file system but
// is not, a directory entry that may not be replaced.
bool RenameRefused(int error) {
  return error == EBUSY || error == EXDEV || error == EPERM || error == EACCES;
}

// Closes a descriptor at the end of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

HostCalls HostCalls::Real() {
  HostCalls calls;
  calls.reserveBlocks = [](int fd, off_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
  };
  calls.flush = [](int fd) { return ::fsync(fd) == 0 ? 0 : errno; };
  calls.rename = [](const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  };
  calls.now = [] { return std::chrono::steady_clock::now(); };
  calls.ending = [] { return false; };
  return calls;
}

void UnixHostFile::OpenForWriting(std::string_view name, WriteMode mode, std::int64_t length) {
  Abandon();
  Guarded([&] {
    const std::string path = HostPath(name);
    if (mode == WriteMode::kReplaceSafely && OpenReplacement(path)) return;
    OpenInPlace(path, length);
  });
}

// The old content is not emptied at the open: the writes go over it from the
// first byte and the file is cut to what was written at the close, so that a
// write refused for want of room leaves it whole. The room is asked for here,
// before any byte is written.
void UnixHostFile::OpenInPlace(const std::string& path, std::int64_t length) {
  const int fd = OpenWithoutWaiting(path, O_WRONLY | O_CREAT);
  if (fd < 0) FailHost(errno, HostAction::kOpenOrCreate);
  const struct stat st = StatOpen(fd, HostAction::kOpenOrCreate);
  RefuseTerminal(fd);
  RefuseHeldFile(fd, st);
  fd_ = fd;
  use_ = Use::kWrite;
  mayRead_ = false;
  mayWrite_ = true;
  regular_ = S_ISREG(st.st_mode);
  written_ = 0;
  // A pipe or device stays non-blocking, so that a reader that does not read
  // cannot hold the editor.
  if (regular_) {
    ClearNonBlocking(fd);
    cutAtClose_ = true;
    heldError_ = ReserveRoom(length);
  }
}

// 0, or why the file may not grow to `length` bytes. Only the blocks are
// reserved (the size stays), since a length set now would be the old
// content's length changed before a byte of the new one is written.
int UnixHostFile::ReserveRoom(std::int64_t length) {
  if (length <= 0) return 0;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(length) > limit.rlim_cur) {
    return EFBIG;
  }
  for (;;) {
    const int error = calls_.reserveBlocks(fd_, static_cast<off_t>(length));
    if (error == EINTR) continue;
    // The file system cannot reserve: the writes go ahead without it.
    if (error == EOPNOTSUPP || error == ENOSYS) return 0;
    return error;
  }
}

// A replacement is made only where it is the same file again afterwards: a
// regular file of this user's with one name, nothing attached to it that a new
// file would lose (extended attributes, hence also access lists), in a
// directory that takes a new file. A symbolic link is followed, and the file
// it names is replaced. Anything else returns false, to be written in place.
bool UnixHostFile::OpenReplacement(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::string target = path;
  if (S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return false;
    target = resolved.get();
    if (::stat(target.c_str(), &st) != 0) return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
  if (::listxattr(target.c_str(), nullptr, 0) != 0) return false;
  const std::string directory = ParentOf(target);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  // The name as typed is opened for writing as in place, but not emptied, so
  // that what would refuse that (a file that may only be read, a program
  // running, a lease held by another process, a link the kernel will not
  // follow for this user) refuses this with the same code. The link is the
  // kernel's to follow: resolving it above does not ask whether it may be.
  const int probe = OpenWithoutWaiting(path, O_WRONLY);
  if (probe < 0) FailHost(errno, HostAction::kOpenOrCreate);
  const struct stat opened = StatOpen(probe, HostAction::kOpenOrCreate);
  RefuseHeldFile(probe, opened);
  ::close(probe);
  // A link changed since it was resolved: the file the kernel opens is the one
  // written, in place.
  if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return false;

  // Everything that allocates comes before the file exists, so that from here
  // on Abandon is all it takes to leave no trace.
  targetPath_ = target;
  replacementPath_ = directory + std::string(kReplacementName);
  const int fd = ::mkostemp(replacementPath_.data(), O_CLOEXEC);
  if (fd < 0) {
    replacementPath_.clear();
    targetPath_.clear();
    return false;
  }
  fd_ = fd;
  use_ = Use::kWrite;
  mayRead_ = false;
  mayWrite_ = true;
  regular_ = true;
  written_ = 0;
  // The group first: changing it may clear the set-group-ID bit.
  const bool sameGroup = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
  if (!sameGroup || ::fchmod(fd, st.st_mode & kPermissionBits) != 0) {
    Abandon();
    return false;
  }
  return true;
}

void UnixHostFile::OpenForReading(std::string_view name) {
  Abandon();
  Guarded([&] {
    const std::string path = HostPath(name);
    const int fd = OpenWithoutWaiting(path, O_RDONLY);
    if (fd < 0) {
      const int error = errno;
      FailHost(error, HostAction::kOpenExisting, error == ENOENT && IsDirectory(ParentOf(path)));
    }
    const struct stat st = StatOpen(fd, HostAction::kOpenExisting);
    // A directory, a FIFO or a device has no end that a load could wait for.
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      Fail(FailureCode::kPathFileAccessError);
    }
    ClearNonBlocking(fd);
    fd_ = fd;
    use_ = Use::kLines;
    mayRead_ = true;
    mayWrite_ = false;
    regular_ = true;
  });
}

void UnixHostFile::OpenForRawAccess(std::string_view name) {
  Abandon();
  Guarded([&] {
    const std::string path = HostPath(name);
    bool mayRead = true;
    bool mayWrite = true;
    int fd = OpenWithoutWaiting(path, O_RDWR | O_CREAT);
    const int firstError = errno;
    if (fd < 0 && AccessRefused(firstError)) {
      mayRead = false;
      fd = OpenWithoutWaiting(path, O_WRONLY | O_CREAT);
      if (fd < 0) {
        mayRead = true;
        mayWrite = false;
        fd = OpenWithoutWaiting(path, O_RDONLY);
      }
    }
    if (fd < 0) FailHost(firstError, HostAction::kOpenOrCreate);
    const struct stat st = StatOpen(fd, HostAction::kOpenOrCreate);
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      Fail(FailureCode::kPathFileAccessError);
    }
    RefuseTerminal(fd);
    RefuseHeldFile(fd, st);
    // A device or FIFO stays non-blocking, so reading it takes what is there.
    if (S_ISREG(st.st_mode)) ClearNonBlocking(fd);
    fd_ = fd;
    use_ = Use::kRaw;
    mayRead_ = mayRead;
    mayWrite_ = mayWrite;
    regular_ = S_ISREG(st.st_mode);
  });
}

void UnixHostFile::Write(std::string_view bytes) {
  if (fd_ < 0 || use_ == Use::kLines) Fail(FailureCode::kBadFileNameOrNumber);
  if (!mayWrite_) Fail(FailureCode::kPathFileAccessError);
  FailIfRoomRefused();
  WriteAll(bytes);
}

// Room refused at the open is the failure of the first write, or of the close
// when nothing was written; either way the file is given up uncut.
void UnixHostFile::FailIfRoomRefused() {
  if (heldError_ == 0) return;
  const int error = heldError_;
  Abandon();
  FailHost(error, HostAction::kWrite);
}

// A pipe or device is written without blocking: a write fails with 57 once
// kLongestStall has passed without a byte taken (nothing is full, the other
// end is just not reading).
void UnixHostFile::WriteAll(std::string_view bytes) {
  const QuietWriteSignals quiet;
  auto lastTaken = calls_.now();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !regular_) {
      const auto waited = calls_.now() - lastTaken;
      if (waited >= kLongestStall) {
        Abandon();
        Fail(FailureCode::kDeviceIoError);
      }
      AwaitWritable(kLongestStall - waited);
      continue;
    }
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      Abandon();
      FailHost(error, HostAction::kWrite);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    written_ += written;
    lastTaken = calls_.now();
  }
}

void UnixHostFile::AwaitWritable(std::chrono::steady_clock::duration left) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  pollfd ready{fd_, POLLOUT, 0};
  ::poll(&ready, 1, static_cast<int>(std::clamp<decltype(ms)>(ms, 1, kStallPollMs)));
}

std::string UnixHostFile::ReadLine() {
  if (fd_ < 0 || use_ != Use::kLines) Fail(FailureCode::kBadFileNameOrNumber);
  return Guarded([&] { return ReadLineFromFile(); });
}

// The cap bounds the memory a line takes, so it counts what the line keeps:
// zeros, dropped from it, do not count, however many the file holds.
std::string UnixHostFile::ReadLineFromFile() {
  std::string line;
  for (;;) {
    switch (lines_.Next(line)) {
      case art::LineStatus::kLine:
        if (line.size() >= static_cast<std::size_t>(kLongestLineRead)) GiveUpLongLine();
        return line;
      case art::LineStatus::kEnd:
        Fail(FailureCode::kInputPastEndOfFile);
      case art::LineStatus::kNeedMore:
        break;
    }
    if (lines_.keptOfLine() >= static_cast<std::size_t>(kLongestLineRead)) GiveUpLongLine();
    const ReadAside::Outcome read = ReadWaiting(kReadChunk, std::nullopt, true);
    lines_.AppendZeros(static_cast<std::uint64_t>(read.zeros));
    if (read.got < 0) {
      if (read.error == EINTR) continue;
      FailHost(read.error, HostAction::kRead);
    }
    if (read.got == 0) {
      lines_.Finish();
    } else {
      lines_.Append(read.bytes);
    }
  }
}

void UnixHostFile::GiveUpLongLine() {
  Abandon();
  Fail(FailureCode::kOutOfStringSpace);
}

// A read that has given nothing for kLongestStall gives up with 57, as a
// stalled write does; the file is closed.
ReadAside::Outcome UnixHostFile::ReadWaiting(std::size_t count, std::optional<off_t> offset,
                                             bool passHoles) {
  const ReadAside::Outcome read =
      aside_.Read(fd_, count, offset, passHoles, {calls_.now, calls_.ending, kLongestStall});
  if (read.kind == ReadAside::Outcome::Kind::kDone) return read;
  // The read left waiting closes the descriptor when it returns.
  fd_ = -1;
  Abandon();
  if (read.kind == ReadAside::Outcome::Kind::kEnding) throw ProgramEnd{0};
  Fail(FailureCode::kDeviceIoError);
}

std::int32_t UnixHostFile::Length() {
  if (fd_ < 0) Fail(FailureCode::kBadFileNameOrNumber);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) FailHost(errno, HostAction::kRead);
  // A device or FIFO has no length to give.
  if (!S_ISREG(st.st_mode)) return 0;
  if (st.st_size >= INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(st.st_size);
}

std::string UnixHostFile::ReadBytes(std::int64_t offset, std::size_t count) {
  if (fd_ < 0 || use_ == Use::kWrite) Fail(FailureCode::kBadFileNameOrNumber);
  if (!mayRead_) Fail(FailureCode::kPathFileAccessError);
  if (offset < 0) Fail(FailureCode::kIllegalFunctionCall);
  return Guarded([&] { return ReadBytesFromFile(offset, count); });
}

std::string UnixHostFile::ReadBytesFromFile(std::int64_t offset, std::size_t count) {
  std::string bytes;
  bytes.reserve(count);
  bool seekable = true;
  while (bytes.size() < count) {
    const auto at = static_cast<off_t>(offset) + static_cast<off_t>(bytes.size());
    const ReadAside::Outcome read = ReadWaiting(
        count - bytes.size(), seekable ? std::optional<off_t>(at) : std::nullopt, false);
    if (read.got < 0) {
      const int error = read.error;
      if (error == EINTR) continue;
      // A FIFO or terminal is read as it comes.
      if (error == ESPIPE && seekable) {
        seekable = false;
        continue;
      }
      // Nothing more is there yet on a device or FIFO; reading never waits.
      if (error == EAGAIN || error == EWOULDBLOCK) break;
      FailHost(error, HostAction::kRead);
    }
    if (read.got == 0) break;
    bytes.append(read.bytes);
  }
  return bytes;
}

void UnixHostFile::Close() {
  if (fd_ < 0) return;
  CloseFile();
}

void UnixHostFile::CloseFile() {
  FailIfRoomRefused();
  int error = 0;
  // The old content beyond the new end goes only now that the new is whole.
  if (mayWrite_ && cutAtClose_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    error = errno;
  }
  // Flushed here so that a medium that fills up late, or a file system that
  // writes back only now, is reported by the close; and before the rename, so
  // that a crash cannot leave the name on a replacement whose bytes never
  // reached the disk.
  if (mayWrite_ && regular_) {
    const int flushError = calls_.flush(fd_);
    if (flushError != EINVAL && error == 0) error = flushError;
  }
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  if (!replacementPath_.empty() && error == 0) {
    error = calls_.rename(replacementPath_, targetPath_);
    // Renamed, it is the file itself now: nothing is left to remove.
    if (error == 0) replacementPath_.clear();
    if (RenameRefused(error)) {
      PutReplacementInPlace();
      return;
    }
  }
  Abandon();
  if (error != 0) FailHost(error, HostAction::kWrite);
}

// The complete replacement is copied into the old file by the in-place rules
// (room first, cut at the end), then removed whatever happens. A failure is
// that of the in-place writing.
void UnixHostFile::PutReplacementInPlace() {
  const std::string replacement = std::move(replacementPath_);
  const std::string target = std::move(targetPath_);
  replacementPath_.clear();
  targetPath_.clear();
  Abandon();
  struct RemoveAtEnd {
    const std::string& path;
    ~RemoveAtEnd() { ::unlink(path.c_str()); }
  } const removeAtEnd{replacement};

  Guarded([&] {
    const ScopedFd from(OpenWithoutWaiting(replacement, O_RDONLY));
    if (from.get() < 0) FailHost(errno, HostAction::kWrite);
    struct stat st {};
    if (::fstat(from.get(), &st) != 0) FailHost(errno, HostAction::kWrite);
    OpenInPlace(target, st.st_size);
    std::string piece(kReadChunk, '\0');
    for (off_t at = 0; at < st.st_size;) {
      const ssize_t got = ::pread(from.get(), piece.data(), piece.size(), at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        const int error = got < 0 ? errno : EIO;
        Abandon();
        FailHost(error, HostAction::kWrite);
      }
      Write(std::string_view(piece.data(), static_cast<std::size_t>(got)));
      at += got;
    }
    CloseFile();
  });
}

void UnixHostFile::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!replacementPath_.empty()) ::unlink(replacementPath_.c_str());
  replacementPath_.clear();
  targetPath_.clear();
  cutAtClose_ = false;
  written_ = 0;
  heldError_ = 0;
  use_ = Use::kWrite;
  mayRead_ = false;
  mayWrite_ = false;
  regular_ = false;
  lines_ = art::PictureLineReader{};
}

}  // namespace glyphsmith
