#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace glyphsmith::testing {

// A FUSE file system of one regular file, "stalled", that opens and has a
// length but whose reads are never answered: the read that never returns of
// a hung FUSE daemon or a lost network file system, on demand. It is mounted
// in the calling process's mount namespace, so it belongs in a child with a
// private one, and served by a process of its own: a read the daemon has
// taken waits even through SIGKILL, and only the daemon's end, which the
// destructor brings, fails it, so the process that read can end. The daemon
// also ends of itself after a while, so that a reader stuck where nothing
// else frees it (a test that hangs) is freed in the end.
class StalledFileSystem {
 public:
  // Mounts it on the empty directory `dir`. Without FUSE here, why() says so.
  explicit StalledFileSystem(const std::string& dir);
  ~StalledFileSystem();
  StalledFileSystem(const StalledFileSystem&) = delete;
  StalledFileSystem& operator=(const StalledFileSystem&) = delete;

  // "" once mounted, otherwise why it is not.
  const std::string& why() const { return why_; }
  std::string StalledFile() const { return dir_ + "/stalled"; }
  // Whether a read has reached the daemon within `timeout` since the last
  // one this saw: the reader is waiting from then on.
  bool WaitForRead(std::chrono::milliseconds timeout) const;

 private:
  std::string dir_;
  std::string why_;
  pid_t server_ = -1;  // the daemon's process
  int reads_ = -1;     // a byte for each read the daemon took
};

}  // namespace glyphsmith::testing
