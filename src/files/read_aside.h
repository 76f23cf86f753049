#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace glyphsmith {

// Reads made on a thread of their own. Even a regular file can hold a read
// for ever (procfs, FUSE, a network file system), and a thread blocked in the
// kernel can be neither woken nor interrupted by anything short of a fatal
// signal: so the editor waits for the read instead of making it, and can stop
// waiting, when the read has given nothing for a while or the program is to
// end. Bytes the kernel holds already (the page cache) are read at once
// without the thread. The thread is started at the first read that would
// wait and kept for the next ones; one that is left stuck in a read is
// abandoned to the end of the process.
class ReadAside {
 public:
  using Clock = std::chrono::steady_clock;

  // What the wait looks at: the clock a stall is timed on, and whether a
  // signal that ends the program has come.
  struct Watch {
    const std::function<Clock::time_point()>& now;
    const std::function<bool()>& ending;
    Clock::duration longestStall;
  };

  struct Outcome {
    enum class Kind {
      kDone,     // the read returned: `got`, and `error` when `got` < 0
      kStalled,  // no answer within the longest stall
      kEnding,   // the program is to end
    };
    Kind kind = Kind::kDone;
    ssize_t got = 0;
    int error = 0;
    // How many bytes of zeros came before them: a hole that was passed over.
    off_t zeros = 0;
    // The bytes read, valid until the next Read.
    std::string_view bytes;
  };

  ReadAside();
  ~ReadAside();
  ReadAside(const ReadAside&) = delete;
  ReadAside& operator=(const ReadAside&) = delete;

  // read(2) of up to `count` bytes of `fd`, or pread(2) at `offset`. With
  // `passHoles` a read(2) first moves on over a hole of a sparse file, which
  // reads as zeros but costs the kernel as much as data. When the
  // wait is given up (kStalled, kEnding), `fd` belongs to the read left behind
  // and is closed once it returns: the caller must forget it, not close it, so
  // that its number cannot be taken by another file under the read's feet.
  // Throws std::system_error when no thread can be started and std::bad_alloc
  // when no buffer can be had.
  Outcome Read(int fd, std::size_t count, std::optional<off_t> offset, bool passHoles,
               const Watch& watch);

 private:
  struct Shared;
  void Start();
  std::optional<Outcome> ReadAtHand(int fd, std::size_t count, std::optional<off_t> offset);
  static void Serve(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  // What a read that did not wait read.
  std::string atHand_;
  // The last read gave nothing but zeros.
  bool zerosLast_ = false;
};

}  // namespace glyphsmith
