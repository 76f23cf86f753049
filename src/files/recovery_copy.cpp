#include "files/recovery_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "art/picture_lines.h"
#include "files/picture_file.h"
#include "files/quiet_write_signals.h"

namespace glyphsmith {

namespace {

constexpr std::string_view kPrefix = "recovered-";
constexpr std::string_view kSuffix = ".gsm";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kCopyMode = 0600;

std::string AbsoluteOrEmpty(const char* value) {
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A copy's place in time: "YYYYMMDD-HHMMSS", then the process number.
struct CopyOrder {
  std::string_view stamp;
  unsigned long pid = 0;
  friend auto operator<=>(const CopyOrder&, const CopyOrder&) = default;
};

std::optional<CopyOrder> OrderOf(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  // YYYYMMDD-HHMMSS-PID
  constexpr std::size_t kStamp = 15;
  if (name.size() < kStamp + 2 || name[8] != '-' || name[kStamp] != '-') return std::nullopt;
  const std::string_view stamp = name.substr(0, kStamp);
  const std::string_view pid = name.substr(kStamp + 1);
  if (!AllDigits(stamp.substr(0, 8)) || !AllDigits(stamp.substr(9)) || !AllDigits(pid) ||
      pid.size() > 10) {
    return std::nullopt;
  }
  return CopyOrder{stamp, std::strtoul(std::string(pid).c_str(), nullptr, 10)};
}

// Every missing folder on the way is made, each with mode 0700.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && part.back() != '/') {
      if (mkdir(part.c_str(), kFolderMode) == 0) {
        // The umask may have taken bits away.
        chmod(part.c_str(), kFolderMode);
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (slash == std::string::npos) return true;
  }
}

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// Whether a file of `bytes` bytes may be written under the process's file
// size limit; a copy that would be cut short is not begun.
bool FitsSizeLimit(std::size_t bytes) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         bytes <= limit.rlim_cur;
}

// As ssh does with its folders: one that another user owns or may write into
// lets that user read, swap or plant copies, so it is not used at all.
bool FolderOfOursAlone(int dir) {
  struct stat st {};
  return fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  // Closes now, for the error a full disk may give only at the close.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary, once made, goes again on every way out but its rename into
// place, an exception included: a piece of a copy is never left.
class TemporaryFile {
 public:
  TemporaryFile(int dir, const std::string& name) : dir_(dir), name_(name) {}
  ~TemporaryFile() {
    if (!kept_) unlinkat(dir_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  bool RenameTo(const std::string& name) {
    kept_ = renameat(dir_, name_.c_str(), dir_, name.c_str()) == 0;
    return kept_;
  }

 private:
  int dir_;
  const std::string& name_;
  bool kept_ = false;
};

// The copy just written is always one of those kept: with the clock set back
// or the time zone changed, its name can read older than the others, and it
// is the one picture that exists nowhere else.
void RemoveOldCopies(int folder, const std::string& written) {
  const int listed = dup(folder);
  if (listed < 0) return;
  DIR* dir = fdopendir(listed);
  if (dir == nullptr) {
    close(listed);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name != written) names.emplace_back(entry->d_name);
  }
  for (const std::string& name : CopiesBeyondNewest(std::move(names), kRecoveryCopiesKept - 1))
    unlinkat(folder, name.c_str(), 0);
  closedir(dir);
}

}  // namespace

std::string RecoveryFolder(const EnvironmentLookup& lookup) {
  if (std::string state = AbsoluteOrEmpty(lookup("XDG_STATE_HOME")); !state.empty()) {
    return state + "/glyphsmith";
  }
  if (std::string home = AbsoluteOrEmpty(lookup("HOME")); !home.empty()) {
    return home + "/.local/state/glyphsmith";
  }
  return {};
}

std::string RecoveryCopyName(const std::tm& when, pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "recovered-%04d%02d%02d-%02d%02d%02d-%ld.gsm",
                when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min,
                when.tm_sec, static_cast<long>(pid));
  return name;
}

std::vector<std::string> CopiesBeyondNewest(std::vector<std::string> names, std::size_t kept) {
  std::vector<std::pair<CopyOrder, std::string>> copies;
  for (std::string& name : names) {
    if (const std::optional<CopyOrder> order = OrderOf(name)) copies.emplace_back(*order, name);
  }
  // The orders point into `names`, which stays put while they are used.
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> beyond;
  for (std::size_t i = 0; i + kept < copies.size(); ++i)
    beyond.push_back(copies[i].second);
  return beyond;
}

bool WriteRecoveryCopy(const Canvas& canvas, const std::string& folder,
                       const std::string& name) noexcept {
  try {
    if (folder.empty() || folder.front() != '/') return false;
    // Each layer's line ends in 13 10.
    const std::size_t length =
        canvas.glyphs.size() + canvas.foreCodes.size() + canvas.backCodes.size() + 6;
    // Hidden, and of no copy's form, so neither a listing nor the pruning
    // ever takes a half-written one for a copy.
    const std::string temporary = "." + name + ".part";
    if (!FitsSizeLimit(length) || !MakeFolders(folder)) return false;
    const ScopedFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || !FolderOfOursAlone(dir.get())) return false;
    {
      const QuietWriteSignals held;
      unlinkat(dir.get(), temporary.c_str(), 0);
      ScopedFd fd(openat(dir.get(), temporary.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kCopyMode));
      if (fd.get() < 0) return false;
      // Removed on every way out but the rename, memory running out while a
      // line is made included, so no piece of a copy is ever left.
      TemporaryFile made(dir.get(), temporary);
      // The umask may have taken bits away.
      bool written = fchmod(fd.get(), kCopyMode) == 0;
      // A line at a time, so that huge layers are not held twice more.
      for (const std::string* layer : {&canvas.glyphs, &canvas.foreCodes, &canvas.backCodes})
        written = written && WriteWhole(fd.get(), art::PictureFileLine(*layer));
      // A full disk may only show at the close.
      if (!fd.Close() || !written || !made.RenameTo(name)) return false;
    }
    RemoveOldCopies(dir.get(), name);
    return true;
  } catch (...) {
    return false;
  }
}

bool LeaveRecoveryCopy(const EditorState& state) noexcept {
  try {
    if (state.keptCanvas.Holds(state.canvas)) return false;
    const std::string folder = RecoveryFolder([](const char* name) { return std::getenv(name); });
    if (folder.empty()) return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return false;
    return WriteRecoveryCopy(state.canvas, folder, RecoveryCopyName(local, getpid()));
  } catch (...) {
    return false;
  }
}

}  // namespace glyphsmith
