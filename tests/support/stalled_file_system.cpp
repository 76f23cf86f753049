/*
 * Speaks just enough of the kernel's FUSE protocol to mount a file whose reads hang. The
 * constructor opens the device, mounts with that descriptor and then forks, so that the child
 * inherits the connection and answers requests on it. The parent keeps the child's pid and the
 * read end of a pipe, through which the child reports reads one byte at a time.
 */
#include "support/stalled_file_system.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace glyphsmith::testing {

namespace {

constexpr std::uint64_t kFileNode = 2;
constexpr std::uint64_t kFileSize = 4096;
// At least the kernel's smallest read buffer, with room for a write.
constexpr std::size_t kRequestRoom = 1 << 17;
constexpr unsigned kLifetimeSeconds = 30;

fuse_attr AttrOf(std::uint64_t node) {
  fuse_attr attr{};
  attr.ino = node;
  attr.nlink = 1;
  attr.blksize = 4096;
  if (node == FUSE_ROOT_ID) {
    attr.mode = S_IFDIR | 0755;
  } else {
    attr.mode = S_IFREG | 0644;
    attr.size = kFileSize;
    attr.blocks = kFileSize / 512;
  }
  return attr;
}

// Nothing here allocates: the daemon is forked from a process that may have
// threads.
template <typename Body>
void Reply(int fd, std::uint64_t unique, int error, const Body* body) {
  // Holds the header and the two named bodies together; a new reply type larger than both would
  // overrun it.
  char out[sizeof(fuse_out_header) + sizeof(fuse_entry_out) + sizeof(fuse_init_out)];
  const std::size_t length = sizeof(fuse_out_header) + (body != nullptr ? sizeof(Body) : 0);
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(length);
  // The kernel expects a negated errno: ENOENT, 2, goes out as -2, and 0 means success.
  header.error = -error;
  header.unique = unique;
  std::memcpy(out, &header, sizeof header);
  if (body != nullptr) std::memcpy(out + sizeof header, body, sizeof(Body));
  (void)!::write(fd, out, length);
}

void ReplyError(int fd, std::uint64_t unique, int error) {
  Reply<char>(fd, unique, error, nullptr);
}

// Answers every request but the reads, which it tells of on `reads`, until
// the connection goes.
void Serve(int fd, int reads) {
  static char request[kRequestRoom];
  for (;;) {
    const ssize_t got = ::read(fd, request, sizeof request);
    // ENOENT means the request was aborted before it could be taken, so the next one is read.
    if (got < 0 && (errno == EINTR || errno == ENOENT)) continue;
    // The cast keeps the comparison signed: a failed read's -1 must count as too short, not as a
    // huge size.
    if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    const char* args = request + sizeof in;
    switch (in.opcode) {
      case FUSE_INIT: {
        fuse_init_in init{};
        // Kernels differ in how much they send here; fields beyond what came stay zero.
        std::memcpy(&init, args, std::min(sizeof init, static_cast<std::size_t>(got) - sizeof in));
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_readahead = init.max_readahead;
        out.max_write = 4096;
        out.time_gran = 1;
        Reply(fd, in.unique, 0, &out);
        break;
      }
      case FUSE_LOOKUP: {
        // The name follows the header and ends in a null byte, so it compares as a C string.
        if (in.nodeid != FUSE_ROOT_ID || std::strcmp(args, "stalled") != 0) {
          ReplyError(fd, in.unique, ENOENT);
          break;
        }
        fuse_entry_out out{};
        out.nodeid = kFileNode;
        out.attr = AttrOf(kFileNode);
        Reply(fd, in.unique, 0, &out);
        break;
      }
      case FUSE_GETATTR: {
        fuse_attr_out out{};
        out.attr = AttrOf(in.nodeid);
        Reply(fd, in.unique, 0, &out);
        break;
      }
      case FUSE_OPEN: {
        fuse_open_out out{};
        // Each read goes to the daemon as it is made, not through the cache.
        out.open_flags = FOPEN_DIRECT_IO;
        Reply(fd, in.unique, 0, &out);
        break;
      }
      case FUSE_READ:
        (void)!::write(reads, "r", 1);
        break;
      // A signal to the blocked reader arrives as an interrupt; ignoring it leaves the read
      // pending.
      case FUSE_INTERRUPT:
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
        break;  // never answered, or answered by nothing
      case FUSE_FLUSH:
      case FUSE_RELEASE:
        ReplyError(fd, in.unique, 0);
        break;
      default:
        ReplyError(fd, in.unique, ENOSYS);
        break;
    }
  }
}

}  // namespace

StalledFileSystem::StalledFileSystem(const std::string& dir) : dir_(dir) {
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    why_ = std::string("no /dev/fuse: ") + std::strerror(errno);
    return;
  }
  // The root mode is octal: 40000 is S_IFDIR, matching what AttrOf gives the root.
  const std::string options = "fd=" + std::to_string(fd) +
                              ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                              ",group_id=" + std::to_string(::getgid());
  if (::mount("stalled", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("no FUSE mount here: ") + std::strerror(errno);
    ::close(fd);
    return;
  }
  int reads[2];
  // Without a pipe the mount still serves; poll skips a negative descriptor, so WaitForRead runs
  // out its timeout and returns false.
  if (::pipe2(reads, O_CLOEXEC) != 0) reads[0] = reads[1] = -1;
  server_ = ::fork();
  if (server_ == 0) {
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kLifetimeSeconds);
    Serve(fd, reads[1]);
    ::_exit(0);
  }
  // Only the daemon holds the connection, so that its end ends it.
  ::close(fd);
  ::close(reads[1]);
  reads_ = reads[0];
  if (server_ < 0) why_ = std::string("no daemon: ") + std::strerror(errno);
}

StalledFileSystem::~StalledFileSystem() {
  if (reads_ >= 0) ::close(reads_);
  // Besides skipping a mount that failed, this keeps -1 from kill, which would signal every
  // process it may.
  if (server_ <= 0) return;
  ::kill(server_, SIGKILL);
  ::waitpid(server_, nullptr, 0);
}

bool StalledFileSystem::WaitForRead(std::chrono::milliseconds timeout) const {
  pollfd ready{reads_, POLLIN, 0};
  char read = 0;
  // One call takes one byte, so two reads need two calls. If the daemon has died, poll reports the
  // hangup, read gives 0 and the result is false.
  return ::poll(&ready, 1, static_cast<int>(timeout.count())) > 0 && ::read(reads_, &read, 1) == 1;
}

}  // namespace glyphsmith::testing
