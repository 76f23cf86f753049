#include "convert/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/convert_failure.h"
#include "convert/shown_name.h"
#include "files/quiet_write_signals.h"

namespace glyphsmith::convert {

namespace {

constexpr std::string_view kTemporarySuffix = ".XXXXXX";
constexpr int kMaxLinks = 40;  // as the kernel follows them

[[noreturn]] void FailWith(const std::string& path, int error) {
  throw ConvertFailure(ShownOutput(path) + ": " + std::strerror(error));
}

[[noreturn]] void RefuseTerminal(const std::string& path) {
  throw ConvertFailure(ShownOutput(path) +
                       ": is a terminal, which these bytes would garble; give a file or "
                       "redirect to one");
}

// SIGINT, SIGHUP and SIGTERM are held while a temporary file exists, so that
// ending the program cannot leave it behind: the write looks for one between
// pieces and gives up, and once the temporary is gone (removed, or renamed in
// place) the held signal is let through and ends the process as it would
// have. A signal the caller held already stays the caller's, and one ignored
// stops nothing. The converter has one thread, so holding them here holds
// them.
class HeldEndingSignals {
 public:
  HeldEndingSignals() {
    sigset_t ending;
    ::sigemptyset(&ending);
    for (const int sig : kEnding)
      ::sigaddset(&ending, sig);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  HeldEndingSignals(const HeldEndingSignals&) = delete;
  HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;
  ~HeldEndingSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

  bool Pending() const {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    for (const int sig : kEnding) {
      if (::sigismember(&pending, sig) != 1 || ::sigismember(&before_, sig) != 0) continue;
      // An ignored signal is dropped as it is sent, except to a process being
      // traced (strace): its tracer still sees it come.
      struct sigaction action {};
      if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) return true;
    }
    return false;
  }

 private:
  static constexpr std::array<int, 3> kEnding = {SIGINT, SIGHUP, SIGTERM};
  sigset_t before_;
};

// 0, or the error that stopped the write. A write that stores nothing
// without saying why is taken as a full disk.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

// The write of a temporary, a piece at a time so that an ending signal is
// taken soon; EINTR when one came.
int WriteTemporary(int fd, std::string_view bytes, const HeldEndingSignals& ending) {
  constexpr std::size_t kPiece = 1 << 20;
  while (!bytes.empty()) {
    if (ending.Pending()) return EINTR;
    const std::string_view piece = bytes.substr(0, kPiece);
    if (const int error = WriteAll(fd, piece); error != 0) return error;
    bytes.remove_prefix(piece.size());
  }
  return 0;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The name the link `path` leads to; nothing when `path` is not a link, or
// when it is one that cannot be read, with `error` set to why.
std::optional<std::string> LinkTarget(const std::string& path, int& error) {
  error = 0;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
  if (length < 0) {
    error = errno;
    return std::nullopt;
  }
  const std::string next(target.data(), static_cast<std::size_t>(length));
  return next.starts_with('/') ? next : DirectoryOf(path) + next;
}

// The name that links lead to, the last one possibly missing.
std::string FollowLinks(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    int error = 0;
    std::optional<std::string> next = LinkTarget(path, error);
    if (error != 0) FailWith(path, error);
    if (!next) return path;
    path = std::move(*next);
  }
  FailWith(path, ELOOP);
}

// The descriptor of this process that `path` names through the kernel's
// links to open files (/dev/stdout, /dev/fd/N, /proc/self/fd/N), if it names
// one. Such an output is what the shell opened for the command: it is written
// where it stands, as "-" is, so that ">>" appends and nothing is replaced.
std::optional<int> OwnDescriptor(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    for (const std::string_view folder : {"/proc/self/fd/", "/dev/fd/"}) {
      if (!path.starts_with(folder)) continue;
      const std::string_view number = std::string_view(path).substr(folder.size());
      if (number.empty() || number.size() > 9 ||
          number.find_first_not_of("0123456789") != std::string_view::npos) {
        continue;
      }
      return std::stoi(std::string(number));
    }
    int error = 0;
    std::optional<std::string> next = LinkTarget(path, error);
    if (!next) return std::nullopt;
    path = std::move(*next);
  }
  return std::nullopt;
}

// The temporary file is hidden, beside the target (a rename only replaces
// within one file system), and its name is cut to fit the directory's limit
// however long the target's is.
std::string TemporaryTemplate(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  std::string name = path.substr(dir.size());
  const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  const std::size_t room =
      (limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX) - 1 - kTemporarySuffix.size();
  if (name.size() > room) name.resize(room);
  return dir + "." + name + std::string(kTemporarySuffix);
}

// Gives the temporary the owner and group of the file it replaces, where the
// user may (root any, others a group they are in), so that root converting
// someone's file leaves it theirs. Returns the permission bits it is to have:
// the old file's, but where its group could not be kept, the group is let do
// only what others may, so no one gains by the change of group.
mode_t TakeOwner(int fd, const struct stat& old) {
  const mode_t mode = old.st_mode & 0777;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return mode;
  (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_gid == old.st_gid) return mode;
  return (mode & 0707) | ((mode & 07) << 3);
}

// Writes to a new file beside `target` and renames it over `target`; `path`
// is the name the user gave. `old` is the file replaced, if there is one;
// a new one gets `newMode`.
void ReplaceRegularFile(const std::string& path, const std::string& target, const struct stat* old,
                        mode_t newMode, std::string_view bytes) {
  const HeldEndingSignals ending;  // let through as the last thing, after a throw too
  std::string temp = TemporaryTemplate(target);
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) FailWith(path, errno);
  temp = name.data();

  const mode_t mode = old != nullptr ? TakeOwner(fd, *old) : newMode;
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) {
    const QuietWriteSignals held;
    error = WriteTemporary(fd, bytes, ending);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ending.Pending()) error = EINTR;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    FailWith(path, error);
  }
}

// Writes to an open output that is not replaced. A regular file (standard
// output redirected to one) is cut back to what it held, so it keeps no part.
void WriteDirectly(const std::string& path, int fd, std::string_view bytes) {
  if (::isatty(fd)) RefuseTerminal(path);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int error = 0;
  {
    const QuietWriteSignals held;
    error = WriteAll(fd, bytes);
  }
  if (error != 0) {
    if (regular) (void)::ftruncate(fd, st.st_size);
    FailWith(path, error);
  }
}

// A Unix socket is not opened but connected to, as a stream.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw ConvertFailure("the output file name is empty");
  if (path == kStandardStreamName) {
    WriteDirectly(path, STDOUT_FILENO, bytes);
    return;
  }
  if (const std::optional<int> own = OwnDescriptor(path); own && ::fcntl(*own, F_GETFD) != -1) {
    WriteDirectly(path, *own, bytes);
    return;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) FailWith(path, errno);
    ReplaceRegularFile(path, FollowLinks(path), nullptr, 0666 & ~CurrentUmask(), bytes);
    return;
  }
  if (S_ISDIR(st.st_mode)) FailWith(path, EISDIR);
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (S_ISREG(st.st_mode)) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) FailWith(path, errno);
    const std::string target = FollowLinks(path);
    // The kernel's links to open files (/proc/self/fd/N) read as the name the
    // file had when opened, which may since have gone ("... (deleted)") or
    // lead to another file: only a name that is the file itself is replaced.
    struct stat named {};
    if (::lstat(target.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino) {
      ReplaceRegularFile(path, target, &st, 0, bytes);
      return;
    }
    flags |= O_TRUNC;
  }
  // Opened by its own name, so that links the kernel resolves itself
  // (/dev/stdout to a pipe) lead where they lead.
  const int fd = S_ISSOCK(st.st_mode) ? ConnectSocket(path) : ::open(path.c_str(), flags);
  if (fd < 0) FailWith(path, errno);
  try {
    WriteDirectly(path, fd, bytes);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) FailWith(path, errno);
}

}  // namespace glyphsmith::convert
