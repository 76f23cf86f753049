#include "files/read_aside.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace glyphsmith {

namespace {

// The wait looks at the clock and the end of the program at least this often,
// so that a replaced clock, or a signal that came just before the wait began,
// is seen soon. A signal during the wait cuts it short at once.
constexpr int kLookAgainMs = 50;

bool OnlyZeros(std::string_view bytes) {
  // Every byte equal to the one before it, and the first a zero.
  return !bytes.empty() && bytes[0] == '\0' &&
         std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0;
}

// Moves the position of `fd` to the next data, or to the end when only a hole
// is left, and gives how many bytes it moved on. Where the file system knows
// of no holes the position stays.
off_t PassHole(int fd) {
  const off_t here = ::lseek(fd, 0, SEEK_CUR);
  if (here < 0) return 0;
  off_t data = ::lseek(fd, here, SEEK_DATA);
  if (data < 0 && errno == ENXIO) data = ::lseek(fd, 0, SEEK_END);
  if (data > here) return data - here;
  // At the end already, or the end moved back under it.
  if (data >= 0 && data != here) ::lseek(fd, here, SEEK_SET);
  return 0;
}

}  // namespace

struct ReadAside::Shared {
  std::mutex mutex;
  std::condition_variable asked;
  // The read asked for, and whether it still is.
  bool pending = false;
  int fd = -1;
  std::size_t count = 0;
  std::optional<off_t> offset;
  bool passHoles = false;
  // The editor stopped waiting for it: the thread closes `fd` and ends.
  bool leftBehind = false;
  bool quit = false;
  // The answer.
  bool done = false;
  ssize_t got = 0;
  int error = 0;
  off_t zeros = 0;
  std::string buffer;
  // Readable once `done` is set, so that the wait is a poll(2) that a signal
  // interrupts.
  int doneFd = -1;
  // The process the thread runs in: a child made by fork(2) has none.
  pid_t owner = 0;

  ~Shared() {
    if (doneFd >= 0) ::close(doneFd);
  }
};

ReadAside::ReadAside() = default;

ReadAside::~ReadAside() {
  if (!shared_ || shared_->owner != ::getpid()) return;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->asked.notify_one();
}

void ReadAside::Start() {
  auto shared = std::make_shared<Shared>();
  shared->doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (shared->doneFd < 0) throw std::system_error(errno, std::generic_category());
  shared->owner = ::getpid();
  // The thread takes no signal, so that each one reaches the editor's thread
  // and cuts its wait short.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    std::thread([shared] { Serve(shared); }).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  shared_ = std::move(shared);
}

ReadAside::Outcome ReadAside::Read(int fd, std::size_t count, std::optional<off_t> offset,
                                   bool passHoles, const Watch& watch) {
  // After zeros, a hole may follow: only the thread may seek past it, since
  // seeking can wait as long as reading.
  const bool mayBeHole = passHoles && !offset && zerosLast_;
  if (!mayBeHole) {
    if (std::optional<Outcome> atHand = ReadAtHand(fd, count, offset)) {
      zerosLast_ = OnlyZeros(atHand->bytes);
      return *atHand;
    }
  }
  // After fork(2) the thread stayed behind in the parent.
  if (!shared_ || shared_->owner != ::getpid()) Start();
  Shared& s = *shared_;
  if (s.buffer.size() < count) s.buffer.resize(count);
  {
    const std::lock_guard lock(s.mutex);
    s.fd = fd;
    s.count = count;
    s.offset = offset;
    s.passHoles = passHoles && !offset;
    s.done = false;
    s.pending = true;
  }
  s.asked.notify_one();

  const auto start = watch.now();
  for (;;) {
    pollfd ready{s.doneFd, POLLIN, 0};
    if (::poll(&ready, 1, kLookAgainMs) > 0) {
      std::uint64_t answers = 0;
      (void)!::read(s.doneFd, &answers, sizeof answers);
    }
    Outcome outcome;
    if (watch.ending()) {
      outcome.kind = Outcome::Kind::kEnding;
    } else if (watch.now() - start >= watch.longestStall) {
      outcome.kind = Outcome::Kind::kStalled;
    }
    const std::lock_guard lock(s.mutex);
    if (s.done && outcome.kind != Outcome::Kind::kEnding) {
      s.done = false;
      outcome.kind = Outcome::Kind::kDone;
      outcome.got = s.got;
      outcome.error = s.error;
      outcome.zeros = s.zeros;
      outcome.bytes =
          std::string_view(s.buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(s.got, 0)));
      zerosLast_ = OnlyZeros(outcome.bytes);
      return outcome;
    }
    if (outcome.kind == Outcome::Kind::kDone) continue;
    if (s.pending) {
      s.leftBehind = true;
    } else {
      // Answered after all, but the program is ending: the thread is idle.
      ::close(fd);
      s.quit = true;
      s.asked.notify_one();
    }
    // The thread keeps its own share of the state.
    shared_.reset();
    return outcome;
  }
}

// RWF_NOWAIT reads only what needs no wait for the medium or a lock, and is
// refused where the file system cannot promise that (FUSE, procfs, network
// file systems), so nothing here can hold the editor.
std::optional<ReadAside::Outcome> ReadAside::ReadAtHand(int fd, std::size_t count,
                                                        std::optional<off_t> offset) {
  if (atHand_.size() < count) atHand_.resize(count);
  iovec into{atHand_.data(), count};
  ssize_t got = 0;
  do {
    got = ::preadv2(fd, &into, 1, offset.value_or(-1), RWF_NOWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
    return std::nullopt;
  }
  Outcome outcome;
  outcome.got = got;
  outcome.error = got < 0 ? errno : 0;
  outcome.bytes =
      std::string_view(atHand_.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return outcome;
}

void ReadAside::Serve(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  for (;;) {
    int fd = -1;
    std::size_t count = 0;
    std::optional<off_t> offset;
    bool passHoles = false;
    {
      std::unique_lock lock(s.mutex);
      s.asked.wait(lock, [&] { return s.pending || s.quit; });
      if (s.quit) return;
      fd = s.fd;
      count = s.count;
      offset = s.offset;
      passHoles = s.passHoles;
    }
    const off_t zeros = passHoles ? PassHole(fd) : 0;
    ssize_t got = 0;
    do {
      got = offset ? ::pread(fd, s.buffer.data(), count, *offset)
                   : ::read(fd, s.buffer.data(), count);
    } while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    {
      const std::lock_guard lock(s.mutex);
      s.pending = false;
      if (s.leftBehind) {
        ::close(fd);
        return;
      }
      s.got = got;
      s.error = error;
      s.zeros = zeros;
      s.done = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(s.doneFd, &one, sizeof one);
  }
}

}  // namespace glyphsmith
