// The Unix host files on real files, each test in a fresh directory under
// /tmp. Cases about permissions run in a child process as an unprivileged
// user, since the tests run as root and root passes every permission check.

#include "files/unix_host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "art/picture_lines.h"
#include "errors/failure.h"
#include "support/file_contents.h"
#include "support/stalled_file_system.h"

namespace glyphsmith {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::chrono_literals;
using testing::StalledFileSystem;

constexpr uid_t kNobody = 65534;
constexpr int kNone = 0;

// The code an operation failed with, kNone when it did its work.
int CodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.code();
  }
  return kNone;
}

constexpr int Code(FailureCode code) {
  return CodeNumber(code);
}

std::string Slurp(const fs::path& path) {
  return testing::FileContents(path);
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

enum class As { kThisUser, kUnprivileged };

// Runs `body` in a child process, as the unprivileged user if asked and the
// tests run as root, and gives its exit status (the body's result), or nothing
// when the child could not be run or did not exit.
std::optional<int> RunInChild(As as, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (as == As::kUnprivileged && ::geteuid() == 0 &&
        (::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

// Runs `checks` in a child process and gives what it reported: "" when every
// check held, "skip: why" when the case cannot be set up here, otherwise what
// went wrong. A child still running after `deadline` is killed, so a write
// that hangs fails the test instead of holding it.
std::string CheckInChild(const std::function<std::string()>& checks,
                         std::chrono::seconds deadline = 60s) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return "no pipe for the child's report";
  const pid_t pid = ::fork();
  if (pid < 0) return "could not start a child";
  if (pid == 0) {
    ::close(report[0]);
    const std::string said = checks();
    (void)!::write(report[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(report[1]);
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < until) {
    ::usleep(10000);
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(report[0]);
    return "the child was still running after " + std::to_string(deadline.count()) + " s";
  }
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not run to its end";
  return said;
}

// For a child: mounts made after this vanish with the child.
std::string PrivateMounts() {
  if (::geteuid() != 0) return "skip: mounting needs root";
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "skip: no private mount namespace here: "s + std::strerror(errno);
  }
  return "";
}

// Gathers what did not hold, for a child's report.
class Report {
 public:
  void Expect(bool held, const std::string& what) {
    if (!held && said_.empty()) said_ = what;
  }
  void ExpectCode(int got, int want, const std::string& what) {
    Expect(got == want, what + ": code " + std::to_string(got) + ", want " + std::to_string(want));
  }
  const std::string& said() const { return said_; }

 private:
  std::string said_;
};

class UnixHostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/glyphsmith-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Reachable by the unprivileged user of the permission cases.
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override {
    file_.Abandon();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A name inside the directory, as the user would type it.
  std::string Name(const std::string& base) const { return (dir_ / base).string(); }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Owned by the unprivileged user, for the child to work on.
  void GiveAway(const fs::path& path, mode_t mode) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  fs::path dir_;
  UnixHostFile file_;
};

enum class Open { kRead, kWriteInPlace, kWriteReplacing, kRaw };

void OpenFile(HostFile& file, Open how, const std::string& name) {
  switch (how) {
    case Open::kRead:
      file.OpenForReading(name);
      break;
    case Open::kWriteInPlace:
      file.OpenForWriting(name, WriteMode::kInPlace, 1);
      break;
    case Open::kWriteReplacing:
      file.OpenForWriting(name, WriteMode::kReplaceSafely, 1);
      break;
    case Open::kRaw:
      file.OpenForRawAccess(name);
      break;
  }
}

TEST_F(UnixHostFileTest, OpenFailuresCarryTheirCodes) {
  Put(dir_ / "plain", "x");
  fs::create_directory(dir_ / "sub");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink((dir_ / "gone").c_str(), (dir_ / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", (dir_ / "loop").c_str()), 0);
  const std::string tooLong(300, 'n');

  struct Case {
    std::string name;
    std::vector<Open> opens;
    FailureCode code;
  };
  const std::vector<Case> cases = {
      {Name("missing"), {Open::kRead}, FailureCode::kFileNotFound},
      {Name("dangling"), {Open::kRead}, FailureCode::kFileNotFound},
      {Name("nodir/pic"),
       {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw},
       FailureCode::kPathNotFound},
      {Name("plain/pic"),
       {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw},
       FailureCode::kPathNotFound},
      {Name("loop"), {Open::kRead, Open::kWriteReplacing}, FailureCode::kPathNotFound},
      {Name("sub"),
       {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw},
       FailureCode::kPathFileAccessError},
      // Lines are read only from regular files, so a load never waits.
      {Name("fifo"), {Open::kRead}, FailureCode::kPathFileAccessError},
      {"/dev/zero", {Open::kRead}, FailureCode::kPathFileAccessError},
      // Nobody reads the FIFO: opening it for writing does not wait either.
      {Name("fifo"), {Open::kWriteInPlace, Open::kWriteReplacing}, FailureCode::kDeviceUnavailable},
      {Name("a\x01"
            "b"),
       {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw},
       FailureCode::kBadFileName},
      {Name("a\x1f"
            "b"),
       {Open::kWriteReplacing},
       FailureCode::kBadFileName},
      {Name("a\x7f"), {Open::kWriteInPlace}, FailureCode::kBadFileName},
      {Name("a\0b"s), {Open::kRead, Open::kWriteInPlace, Open::kRaw}, FailureCode::kBadFileName},
      {Name(tooLong), {Open::kRead, Open::kWriteReplacing, Open::kRaw}, FailureCode::kBadFileName},
  };
  for (const Case& c : cases) {
    for (const Open how : c.opens) {
      SCOPED_TRACE(c.name + " opened as " + std::to_string(static_cast<int>(how)));
      EXPECT_EQ(CodeOf([&] { OpenFile(file_, how, c.name); }), Code(c.code));
      EXPECT_FALSE(file_.IsOpen());
      EXPECT_EQ(CodeOf([&] { file_.Write("x"); }), Code(FailureCode::kBadFileNameOrNumber));
      EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), Code(FailureCode::kBadFileNameOrNumber));
    }
  }
  // Nothing was created by the failed opens.
  EXPECT_EQ(Entries(), (std::set<std::string>{"plain", "sub", "fifo", "dangling", "loop"}));
}

TEST_F(UnixHostFileTest, OperationsNeedTheirKindOfOpenFile) {
  const int badFile = Code(FailureCode::kBadFileNameOrNumber);
  EXPECT_EQ(CodeOf([&] { file_.Write("x"); }), badFile);
  EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), badFile);
  EXPECT_EQ(CodeOf([&] { file_.Length(); }), badFile);
  EXPECT_EQ(CodeOf([&] { file_.ReadBytes(0, 1); }), badFile);
  EXPECT_EQ(CodeOf([&] { file_.Close(); }), kNone);

  Put(dir_ / "pic", "a\r\n");
  file_.OpenForReading(Name("pic"));
  EXPECT_EQ(CodeOf([&] { file_.Write("x"); }), badFile);
  file_.OpenForWriting(Name("out"), WriteMode::kInPlace, 1);
  EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), badFile);
  EXPECT_EQ(CodeOf([&] { file_.ReadBytes(0, 1); }), badFile);
  file_.OpenForRawAccess(Name("pic"));
  EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), badFile);
  file_.Close();
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(Slurp(dir_ / "pic"), "a\r\n");
}

TEST_F(UnixHostFileTest, FullMediumFailsTheWriteAndClosesTheFile) {
  for (const WriteMode mode : {WriteMode::kInPlace, WriteMode::kReplaceSafely}) {
    file_.OpenForWriting("/dev/full", mode, 7);
    EXPECT_EQ(CodeOf([&] { file_.Write("layer\r\n"); }), Code(FailureCode::kDiskFull));
    EXPECT_FALSE(file_.IsOpen());
    EXPECT_EQ(CodeOf([&] { file_.Write("layer\r\n"); }), Code(FailureCode::kBadFileNameOrNumber));
    EXPECT_EQ(CodeOf([&] { file_.Close(); }), kNone);
  }
}

TEST_F(UnixHostFileTest, SavedPictureReadsBackExactly) {
  std::string glyphs(art::kPictureLayerLength, 'g');
  glyphs[0] = '\0';
  glyphs[10] = '\r';
  glyphs[11] = '\n';
  glyphs[20] = '\x1a';
  const std::string fore(art::kPictureLayerLength, 'k');
  const std::string back(art::kPictureLayerLength, 'd');
  const std::vector<std::string> layers = {glyphs, fore, back};
  for (const WriteMode mode : {WriteMode::kInPlace, WriteMode::kReplaceSafely}) {
    Put(dir_ / "pic", "an older, longer picture file that is to be replaced whole");
    file_.OpenForWriting(Name("pic"), mode, art::kPictureFileLength);
    for (const std::string& layer : layers)
      file_.Write(layer + "\r\n");
    file_.Close();
    EXPECT_EQ(Slurp(dir_ / "pic"), glyphs + "\r\n" + fore + "\r\n" + back + "\r\n");

    file_.OpenForReading(Name("pic"));
    EXPECT_EQ(file_.ReadLine(), glyphs);
    EXPECT_EQ(file_.ReadLine(), fore);
    EXPECT_EQ(file_.ReadLine(), back);
    EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), Code(FailureCode::kInputPastEndOfFile));
    file_.Close();
  }
}

// Far more than one piece of reading, with the line end falling between two.
TEST_F(UnixHostFileTest, LongFilesAreReadByTheLineRules) {
  const std::string first(65535, 'a');
  const std::string second(300000, 'b');
  Put(dir_ / "big", first + "\r\n" + second + "\r\nc\nd");
  file_.OpenForReading(Name("big"));
  EXPECT_EQ(file_.ReadLine(), first);
  EXPECT_EQ(file_.ReadLine(), second);
  EXPECT_EQ(file_.ReadLine(), "c\nd");
  EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), Code(FailureCode::kInputPastEndOfFile));
  EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), Code(FailureCode::kInputPastEndOfFile));
}

// A file the kernel holds none of yet (the first load after a boot) is read
// from the disk: a read that would have to wait for the medium is made, not
// taken for a failure.
TEST_F(UnixHostFileTest, AFileNotYetInMemoryIsReadFromTheDisk) {
  const std::string first(100000, 'a');
  const std::string bytes = first + "\r\nb";
  Put(dir_ / "cold", bytes);
  const auto forget = [&] {
    const int fd = ::open((dir_ / "cold").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  };
  forget();
  file_.OpenForReading(Name("cold"));
  for (const std::string& line : {first, std::string("b")}) {
    std::string got;
    ASSERT_EQ(CodeOf([&] { got = file_.ReadLine(); }), kNone);
    EXPECT_TRUE(got == line) << "a line of " << got.size() << " bytes";
  }
  forget();
  file_.OpenForRawAccess(Name("cold"));
  std::string got;
  ASSERT_EQ(CodeOf([&] { got = file_.ReadBytes(0, bytes.size()); }), kNone);
  EXPECT_TRUE(got == bytes) << got.size() << " bytes";
}

TEST_F(UnixHostFileTest, NamesAreCodePage437) {
  // 130 is é, 219 the full block.
  file_.OpenForWriting(Name("caf\x82 \xdb"), WriteMode::kReplaceSafely, 1);
  file_.Write("x");
  file_.Close();
  EXPECT_EQ(Entries(), (std::set<std::string>{"caf\xc3\xa9 \xe2\x96\x88"}));
  file_.OpenForReading(Name("caf\x82 \xdb"));
  EXPECT_EQ(file_.ReadLine(), "x");
}

TEST_F(UnixHostFileTest, ReplacementKeepsTheOldFileUntilTheClose) {
  Put(dir_ / "pic", "old");
  ASSERT_EQ(::chmod((dir_ / "pic").c_str(), 0640), 0);
  const ino_t before = Inode(dir_ / "pic");

  file_.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 11);
  file_.Write("new picture");
  EXPECT_EQ(Slurp(dir_ / "pic"), "old");
  file_.Close();

  EXPECT_EQ(Slurp(dir_ / "pic"), "new picture");
  EXPECT_NE(Inode(dir_ / "pic"), before);
  EXPECT_EQ(fs::status(dir_ / "pic").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), std::set<std::string>{"pic"});
}

TEST_F(UnixHostFileTest, AbandonedReplacementLeavesNoTrace) {
  Put(dir_ / "pic", "old");
  file_.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 10);
  file_.Write("half a pic");
  file_.Abandon();
  EXPECT_EQ(Slurp(dir_ / "pic"), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"pic"});

  {
    UnixHostFile quitting;
    quitting.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 10);
    quitting.Write("half a pic");
  }
  EXPECT_EQ(Slurp(dir_ / "pic"), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"pic"});
}

// The process may write no more than a few bytes to a file: the write fails
// part-way, as on a full disk.
TEST_F(UnixHostFileTest, FailedWriteLeavesTheOldFile) {
  const std::string old = "the old picture, longer than the limit";
  Put(dir_ / "pic", old);
  const std::optional<int> result = RunInChild(As::kThisUser, [&] {
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    UnixHostFile file;
    file.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 30);
    const int writeCode = CodeOf([&] { file.Write("a new picture, too long to fit"); });
    const int afterCode = CodeOf([&] { file.Write("more"); });
    return writeCode == Code(FailureCode::kDiskFull) &&
                   afterCode == Code(FailureCode::kBadFileNameOrNumber) && !file.IsOpen()
               ? 0
               : 1;
  });
  ASSERT_TRUE(result.has_value()) << "the child did not run to its end";
  EXPECT_EQ(*result, 0) << "the write did not fail with 61, then 52";
  EXPECT_EQ(Slurp(dir_ / "pic"), old);
  EXPECT_EQ(Entries(), std::set<std::string>{"pic"});
}

// No file handle left: every open fails the same way, the replacing one too.
TEST_F(UnixHostFileTest, NoFreeHandleIsTooManyFiles) {
  Put(dir_ / "pic", "old");
  const std::optional<int> result = RunInChild(As::kThisUser, [&] {
    UnixHostFile file;
    // The sanitizer's type checks need a file handle the first time they meet
    // a type: each open fails once while handles are left, so none is new below.
    for (const Open how : {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw}) {
      CodeOf([&] { OpenFile(file, how, Name("no/such/dir")); });
    }
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    int wrong = 0;
    for (const Open how : {Open::kRead, Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw}) {
      wrong <<= 1;
      if (CodeOf([&] { OpenFile(file, how, Name("pic")); }) != Code(FailureCode::kTooManyFiles)) {
        wrong |= 1;
      }
    }
    return wrong;
  });
  ASSERT_TRUE(result.has_value()) << "the child did not run to its end";
  EXPECT_EQ(*result, 0)
      << "opens (read, in place, replacing, raw as bits 3..0) not failing with 67";
  EXPECT_EQ(Slurp(dir_ / "pic"), "old");
}

TEST_F(UnixHostFileTest, LinkIsFollowedAndStaysALink) {
  fs::create_directory(dir_ / "real");
  Put(dir_ / "real" / "pic", "old");
  const ino_t before = Inode(dir_ / "real" / "pic");
  fs::create_symlink("real/pic", dir_ / "link");

  file_.OpenForWriting(Name("link"), WriteMode::kReplaceSafely, 3);
  file_.Write("new");
  file_.Close();

  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link"), "real/pic");
  EXPECT_EQ(Slurp(dir_ / "real" / "pic"), "new");
  EXPECT_NE(Inode(dir_ / "real" / "pic"), before);
  EXPECT_EQ(Entries(), (std::set<std::string>{"real", "link"}));
}

// The setting of /proc/sys/fs/`name`, or -1 where it cannot be read.
int FsKnob(const std::string& name) {
  std::ifstream in("/proc/sys/fs/" + name);
  int value = -1;
  return in >> value ? value : -1;
}

// In a sticky folder that everyone may write to, the kernel may refuse to
// follow a link for anyone but its owner (fs.protected_symlinks), and to open
// another user's file with O_CREAT (fs.protected_regular), root included, as
// a shell's `>` finds. Every open for writing is refused there the same way
// and the file behind stays byte for byte; a link the kernel does follow is
// replaced as anywhere else.
TEST_F(UnixHostFileTest, TheKernelDecidesWhatAFolderSharedWithOthersLetsBeWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root to be made";
  const bool links = FsKnob("protected_symlinks") >= 1;
  const bool files = FsKnob("protected_regular") >= 1;
  if (!links && !files) {
    GTEST_SKIP() << "fs.protected_symlinks and fs.protected_regular are both off here";
  }
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_directory(dir_ / "home");
  const std::string old = "root's picture";
  Put(dir_ / "home" / "pic", old);
  fs::create_symlink(dir_ / "home" / "pic", shared / "planted");
  ASSERT_EQ(::lchown((shared / "planted").c_str(), kNobody, kNobody), 0);
  fs::create_symlink(dir_ / "home" / "pic", shared / "own");
  Put(shared / "theirs", old);
  ASSERT_EQ(::chown((shared / "theirs").c_str(), kNobody, kNobody), 0);
  const ino_t pic = Inode(dir_ / "home" / "pic");

  std::vector<std::pair<std::string, std::vector<Open>>> refused;
  if (links)
    refused.push_back({"planted", {Open::kWriteReplacing, Open::kWriteInPlace, Open::kRaw}});
  if (files) refused.push_back({"theirs", {Open::kWriteReplacing, Open::kWriteInPlace}});
  for (const auto& [name, opens] : refused) {
    for (const Open how : opens) {
      SCOPED_TRACE(name + " opened as " + std::to_string(static_cast<int>(how)));
      EXPECT_EQ(CodeOf([&] { OpenFile(file_, how, (shared / name).string()); }),
                Code(FailureCode::kPathFileAccessError));
      EXPECT_FALSE(file_.IsOpen());
      EXPECT_EQ(CodeOf([&] { file_.Write("new"); }), Code(FailureCode::kBadFileNameOrNumber));
    }
  }
  EXPECT_EQ(Slurp(dir_ / "home" / "pic"), old);
  EXPECT_EQ(Inode(dir_ / "home" / "pic"), pic);
  EXPECT_EQ(Slurp(shared / "theirs"), old);
  EXPECT_EQ(Entries(), (std::set<std::string>{"shared", "home"}));

  file_.OpenForWriting((shared / "own").string(), WriteMode::kReplaceSafely, 3);
  file_.Write("new");
  file_.Close();
  EXPECT_EQ(Slurp(dir_ / "home" / "pic"), "new");
  EXPECT_NE(Inode(dir_ / "home" / "pic"), pic) << "root's own link is followed and replaced";
  if (!links) GTEST_SKIP() << "fs.protected_symlinks is off here";
  if (!files) GTEST_SKIP() << "fs.protected_regular is off here";
}

// Where a new file would not be the same file, the old one is written in
// place: both names of a file with two see the new content.
TEST_F(UnixHostFileTest, FilesANewFileCouldNotStandInForAreWrittenInPlace) {
  Put(dir_ / "twice", "old");
  fs::create_hard_link(dir_ / "twice", dir_ / "other name");
  Put(dir_ / "tagged", "old");
  const bool tagged = ::setxattr((dir_ / "tagged").c_str(), "user.note", "1", 1, 0) == 0;

  // Root may write another user's file, but a new file would be root's.
  Put(dir_ / "theirs", "old");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir_ / "theirs").c_str(), kNobody, kNobody), 0);
  }

  std::vector<std::string> names = {"twice"};
  if (tagged) names.push_back("tagged");
  if (root) names.push_back("theirs");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ino_t before = Inode(dir_ / name);
    file_.OpenForWriting(Name(name), WriteMode::kReplaceSafely, 3);
    file_.Write("new");
    file_.Close();
    EXPECT_EQ(Slurp(dir_ / name), "new");
    EXPECT_EQ(Inode(dir_ / name), before);
  }
  EXPECT_EQ(Slurp(dir_ / "other name"), "new");
  if (root) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
  }
  if (tagged) {
    char value = 0;
    EXPECT_EQ(::getxattr((dir_ / "tagged").c_str(), "user.note", &value, 1), 1);
  }
  if (!tagged) GTEST_SKIP() << "this file system keeps no user attributes";
  if (!root) GTEST_SKIP() << "another user's file needs root to be made";
}

TEST_F(UnixHostFileTest, PermissionsAreTheUsers) {
  Put(dir_ / "readonly", "old");
  GiveAway(dir_ / "readonly", 0444);
  Put(dir_ / "secret", "x");
  GiveAway(dir_ / "secret", 0000);
  Put(dir_ / "writeonly", "x");
  GiveAway(dir_ / "writeonly", 0222);
  // The user's own file in a directory the user cannot add to: no hidden
  // file beside it, so it is written in place.
  fs::create_directory(dir_ / "fixed");
  Put(dir_ / "fixed" / "mine", "old");
  GiveAway(dir_ / "fixed" / "mine", 0644);

  struct Case {
    std::string what;
    std::function<int(UnixHostFile&)> body;
    int code;
  };
  const std::vector<Case> cases = {
      {"a read-only file replaced",
       [&](UnixHostFile& f) {
         return CodeOf([&] { f.OpenForWriting(Name("readonly"), WriteMode::kReplaceSafely, 3); });
       },
       Code(FailureCode::kPathFileAccessError)},
      {"a read-only file written in place",
       [&](UnixHostFile& f) {
         return CodeOf([&] { f.OpenForWriting(Name("readonly"), WriteMode::kInPlace, 3); });
       },
       Code(FailureCode::kPathFileAccessError)},
      {"an unreadable file loaded",
       [&](UnixHostFile& f) { return CodeOf([&] { f.OpenForReading(Name("secret")); }); },
       Code(FailureCode::kPathFileAccessError)},
      {"an unreadable, unwritable file imported",
       [&](UnixHostFile& f) { return CodeOf([&] { f.OpenForRawAccess(Name("secret")); }); },
       Code(FailureCode::kPathFileAccessError)},
      {"a read-only file imported reads but does not write",
       [&](UnixHostFile& f) {
         f.OpenForRawAccess(Name("readonly"));
         if (f.ReadBytes(0, 10) != "old") return 1;
         return CodeOf([&] { f.Write("x"); });
       },
       Code(FailureCode::kPathFileAccessError)},
      {"a write-only file imported does not read",
       [&](UnixHostFile& f) {
         f.OpenForRawAccess(Name("writeonly"));
         return CodeOf([&] { f.ReadBytes(0, 10); });
       },
       Code(FailureCode::kPathFileAccessError)},
      {"a new file in a directory the user cannot add to",
       [&](UnixHostFile& f) {
         return CodeOf([&] { f.OpenForWriting(Name("fixed/new"), WriteMode::kReplaceSafely, 3); });
       },
       Code(FailureCode::kPathFileAccessError)},
      // Every open is refused; the first refusal is the one reported, not
      // the read-only open's finding that the name is missing.
      {"a new name imported there",
       [&](UnixHostFile& f) { return CodeOf([&] { f.OpenForRawAccess(Name("fixed/new")); }); },
       Code(FailureCode::kPathFileAccessError)},
      {"the user's file there",
       [&](UnixHostFile& f) {
         f.OpenForWriting(Name("fixed/mine"), WriteMode::kReplaceSafely, 3);
         f.Write("new");
         return CodeOf([&] { f.Close(); });
       },
       kNone},
  };
  const ino_t mine = Inode(dir_ / "fixed" / "mine");
  for (const Case& c : cases) {
    const std::optional<int> code = RunInChild(As::kUnprivileged, [&] {
      UnixHostFile file;
      return c.body(file);
    });
    ASSERT_TRUE(code.has_value()) << "could not run as an unprivileged user";
    EXPECT_EQ(*code, c.code) << c.what;
  }
  EXPECT_EQ(Slurp(dir_ / "readonly"), "old");
  EXPECT_EQ(Slurp(dir_ / "fixed" / "mine"), "new");
  EXPECT_EQ(Inode(dir_ / "fixed" / "mine"), mine);
  EXPECT_EQ(Entries(), (std::set<std::string>{"readonly", "secret", "writeonly", "fixed"}));
}

// Another process holding a lease of `type` on the file, from the open with
// `openFlags` until it is destroyed.
class LeaseHolder {
 public:
  LeaseHolder(const fs::path& path, int type, int openFlags) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release_[1]);
      // The opens of the test break the lease; it is held until released.
      ::signal(SIGIO, SIG_IGN);
      const int fd = ::open(path.c_str(), openFlags);
      const char taken = fd >= 0 && ::fcntl(fd, F_SETLEASE, type) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &taken, 1);
      char end = 0;
      (void)!::read(release_[0], &end, 1);
      ::_exit(0);
    }
    char taken = 'n';
    if (pid_ > 0) (void)!::read(ready[0], &taken, 1);
    held_ = taken == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LeaseHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    ::close(release_[0]);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;
  bool held() const { return held_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

// Another process holding a lease on the file, or running it as its program:
// the open is refused at once, without waiting for the lease to be given up.
TEST_F(UnixHostFileTest, FilesInUseElsewhereArePermissionDenied) {
  const fs::path leased = dir_ / "leased";
  Put(leased, "old");
  std::optional<LeaseHolder> lease(std::in_place, leased, F_RDLCK, O_RDONLY);
  const bool held = lease->held();

  const fs::path program = dir_ / "program";
  fs::copy_file("/bin/sleep", program);
  const pid_t runner = ::fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    ::execl(program.c_str(), "program", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Running once /proc shows the copy as its program.
  bool running = false;
  for (int i = 0; i < 500 && !running; ++i) {
    std::error_code error;
    running = fs::read_symlink("/proc/" + std::to_string(runner) + "/exe", error) == program;
    if (!running) ::usleep(10000);
  }

  std::vector<std::string> names;
  if (held) names.push_back("leased");
  if (running) names.push_back("program");
  for (const std::string& name : names) {
    for (const WriteMode mode : {WriteMode::kInPlace, WriteMode::kReplaceSafely}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(CodeOf([&] { file_.OpenForWriting(Name(name), mode, 3); }),
                Code(FailureCode::kPermissionDenied));
    }
  }
  const std::uintmax_t programSize = fs::file_size(program);

  lease.reset();
  ::kill(runner, SIGKILL);
  ::waitpid(runner, nullptr, 0);
  EXPECT_EQ(Slurp(leased), "old");
  EXPECT_EQ(programSize, fs::file_size("/bin/sleep"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"leased", "program"}));
  if (!held) GTEST_SKIP() << "this file system gives no leases";
  if (!running) GTEST_SKIP() << "the copied program did not start";
}

TEST_F(UnixHostFileTest, RawAccessCreatesButNeverEmpties) {
  file_.OpenForRawAccess(Name("new"));
  EXPECT_EQ(file_.Length(), 0);
  EXPECT_EQ(file_.ReadBytes(0, 1920), "");
  file_.Close();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "new"));

  Put(dir_ / "text", "hello\r\nworld");
  file_.OpenForRawAccess(Name("text"));
  EXPECT_EQ(file_.Length(), 12);
  EXPECT_EQ(file_.ReadBytes(0, 5), "hello");
  EXPECT_EQ(file_.ReadBytes(7, 1920), "world");
  file_.Close();
  EXPECT_EQ(Slurp(dir_ / "text"), "hello\r\nworld");
}

// A device or FIFO taken as text gives what it has at once.
TEST_F(UnixHostFileTest, RawAccessNeverWaits) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
  file_.OpenForRawAccess(Name("fifo"));
  EXPECT_EQ(file_.Length(), 0);
  EXPECT_EQ(file_.ReadBytes(0, 1920), "");
  file_.OpenForRawAccess("/dev/zero");
  EXPECT_EQ(file_.Length(), 0);
  EXPECT_EQ(file_.ReadBytes(0, 16), std::string(16, '\0'));
  file_.Close();
}

TEST_F(UnixHostFileTest, LengthStopsAtTheLargest32BitNumber) {
  const fs::path huge = dir_ / "huge";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, off_t{5} << 30) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "this file system takes no sparse file of 5 GiB";
  }
  file_.OpenForRawAccess(Name("huge"));
  EXPECT_EQ(file_.Length(), INT32_MAX);
  EXPECT_EQ(file_.ReadBytes(0, 4), std::string(4, '\0'));
}

// A save too large for the process's size limit, wherever it would be written:
// the first write fails with 61 and nothing of the new content is written, so
// the old file stays byte for byte and no temporary is left.
TEST_F(UnixHostFileTest, ASaveOverTheSizeLimitLeavesTheOldFile) {
  const std::string old(6000, 'o');
  const std::string longName(255, 'n');
  Put(dir_ / longName, old);
  Put(dir_ / "twice", old);
  fs::create_hard_link(dir_ / "twice", dir_ / "other name");
  Put(dir_ / "theirs", old);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir_ / "theirs").c_str(), kNobody, kNobody), 0);
  }

  struct Case {
    std::string name;
    const char* what;
    std::string after;
  };
  std::vector<Case> cases = {
      {longName, "a name of 255 bytes, replaced", old},
      {"twice", "a file with two names, written in place", old},
      {"new", "a name that did not exist, left empty", ""},
  };
  if (root) cases.push_back({"theirs", "another user's file, written in place", old});
  const std::string picture(8000, 'p');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = CheckInChild([&] {
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      Report report;
      UnixHostFile file;
      report.ExpectCode(CodeOf([&] {
                          file.OpenForWriting(Name(c.name), WriteMode::kReplaceSafely,
                                              static_cast<std::int64_t>(picture.size()));
                        }),
                        kNone, "the open");
      report.ExpectCode(CodeOf([&] { file.Write(picture); }), Code(FailureCode::kDiskFull),
                        "the first write");
      report.ExpectCode(CodeOf([&] { file.Write("\r\n"); }),
                        Code(FailureCode::kBadFileNameOrNumber), "the next write");
      report.ExpectCode(CodeOf([&] { file.Close(); }), kNone, "the close");
      return report.said();
    });
    EXPECT_EQ(said, "");
    const std::string after = Slurp(dir_ / c.name);
    EXPECT_TRUE(after == c.after) << "the file holds " << after.size() << " bytes, "
                                  << std::count(after.begin(), after.end(), 'p') << " of them new";
  }
  std::set<std::string> entries = {longName, "twice", "other name", "theirs", "new"};
  EXPECT_EQ(Entries(), entries) << "a temporary was left behind";
  EXPECT_EQ(Slurp(dir_ / "other name"), old);
  if (!root) GTEST_SKIP() << "another user's file needs root to be made";
}

// Where no temporary can be made (no inode left) and no block is free, or a
// file must be written in place on a full medium, the room is refused before
// a byte is written.
TEST_F(UnixHostFileTest, AFullFileSystemLeavesTheOldFile) {
  const std::string said = CheckInChild([&] {
    const std::string mounts = PrivateMounts();
    if (!mounts.empty()) return mounts;
    Report report;
    for (const bool inodesLeft : {false, true}) {
      const fs::path mnt = dir_ / (inodesLeft ? "blocks" : "inodes");
      fs::create_directory(mnt);
      // The root directory, the picture, its second name or the filler: with
      // three inodes, none is left.
      const std::string options = inodesLeft ? "size=64k" : "size=64k,nr_inodes=3";
      if (::mount("glyphsmith", mnt.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return "skip: no tmpfs can be mounted here: "s + std::strerror(errno);
      }
      const std::string old(100, 'o');
      Put(mnt / "pic", old);
      if (inodesLeft) fs::create_hard_link(mnt / "pic", mnt / "pic too");
      {
        std::ofstream filler(mnt / "filler", std::ios::binary);
        const std::string page(4096, 'f');
        while (filler.write(page.data(), static_cast<std::streamsize>(page.size())))
          filler.flush();
      }
      const std::string where = inodesLeft ? "two names on a full disk" : "no inode, no block";
      UnixHostFile file;
      const std::string picture(5766, 'p');
      report.ExpectCode(CodeOf([&] {
                          file.OpenForWriting((mnt / "pic").string(), WriteMode::kReplaceSafely,
                                              static_cast<std::int64_t>(picture.size()));
                        }),
                        kNone, where + ", the open");
      report.ExpectCode(CodeOf([&] { file.Write(picture); }), Code(FailureCode::kDiskFull),
                        where + ", the first write");
      report.ExpectCode(CodeOf([&] { file.Write("x"); }), Code(FailureCode::kBadFileNameOrNumber),
                        where + ", the next write");
      report.ExpectCode(CodeOf([&] { file.Close(); }), kNone, where + ", the close");
      report.Expect(Slurp(mnt / "pic") == old, where + ": the old file changed");
      std::set<std::string> names;
      for (const auto& entry : fs::directory_iterator(mnt))
        names.insert(entry.path().filename().string());
      std::set<std::string> want = {"pic", "filler"};
      if (inodesLeft) want.insert("pic too");
      report.Expect(names == want, where + ": a temporary was left behind");
    }
    return report.said();
  });
  if (said.starts_with("skip: ")) GTEST_SKIP() << said.substr(6);
  EXPECT_EQ(said, "");
}

// The reservation through the replaceable host calls: a file system that
// cannot reserve is written all the same; any other refusal is the first
// write's failure, with the old file kept.
TEST_F(UnixHostFileTest, RefusedReservationFailsTheFirstWrite) {
  struct Case {
    int error;
    int writeCode;
  };
  const Case cases[] = {
      {0, kNone},
      {EOPNOTSUPP, kNone},
      {ENOSYS, kNone},
      {ENOSPC, Code(FailureCode::kDiskFull)},
      {EDQUOT, Code(FailureCode::kDiskFull)},
      {EIO, Code(FailureCode::kDeviceIoError)},
  };
  const std::string old = "the old picture, longer than the new one";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    Put(dir_ / "pic", old);
    fs::remove(dir_ / "other name");
    fs::create_hard_link(dir_ / "pic", dir_ / "other name");
    std::vector<off_t> asked;
    HostCalls calls = HostCalls::Real();
    calls.reserveBlocks = [&](int, off_t length) {
      asked.push_back(length);
      return c.error;
    };
    UnixHostFile file(calls);
    file.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 9);
    EXPECT_EQ(asked, std::vector<off_t>{9});
    EXPECT_EQ(CodeOf([&] { file.Write("new "); }), c.writeCode);
    if (c.writeCode == kNone) {
      file.Write("pic");
      EXPECT_EQ(Slurp(dir_ / "pic"), "new pic picture, longer than the new one")
          << "cut only at the close";
      file.Close();
      EXPECT_EQ(Slurp(dir_ / "pic"), "new pic");
    } else {
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(Slurp(dir_ / "pic"), old);
      // With no write to report it, the close does, and cuts nothing.
      file.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 9);
      EXPECT_EQ(CodeOf([&] { file.Close(); }), c.writeCode);
      EXPECT_EQ(Slurp(dir_ / "pic"), old);
    }
  }
}

// The room a file written in place gets at its open is blocks only, on the
// real file system: the size is the old content's until the close, so a save
// given up leaves the old length, not the new one padded with zeros. No room
// at all is asked for an empty write.
TEST_F(UnixHostFileTest, RoomReservedInPlaceLeavesTheSizeAlone) {
  const std::string old(100, 'o');
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nothing: a new name
    std::int64_t length;
    std::string written;
    bool closed;  // otherwise given up
    std::string after;
  };
  const Case cases[] = {
      {"an old file, given up", old, 64 * 1024, "new", false, "new" + old.substr(3)},
      {"a new name, given up", std::nullopt, 64 * 1024, "new", false, "new"},
      {"an old file, saved", old, 64 * 1024, "new", true, "new"},
      {"an empty layer over an old file", old, 0, "", true, ""},
  };
  bool reserved = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "pic");
    if (c.before) Put(dir_ / "pic", *c.before);
    const std::uintmax_t sizeBefore = c.before ? c.before->size() : 0;
    file_.OpenForWriting(Name("pic"), WriteMode::kInPlace, c.length);
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "pic").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uintmax_t>(st.st_size), sizeBefore) << "grown at the open";
    if (c.length > 0) reserved = reserved || st.st_blocks * 512 >= c.length;
    EXPECT_EQ(CodeOf([&] { file_.Write(c.written); }), kNone);
    if (c.closed) {
      EXPECT_EQ(CodeOf([&] { file_.Close(); }), kNone);
    } else {
      file_.Abandon();
    }
    const std::string after = Slurp(dir_ / "pic");
    EXPECT_TRUE(after == c.after) << "the file holds " << after.size() << " bytes, "
                                  << std::count(after.begin(), after.end(), '\0') << " of them 0";
  }
  if (!reserved) GTEST_SKIP() << "this file system reserved no blocks, so none were seen";
}

// The bytes are forced to the disk while the file is still open and whole, and
// before a replacement takes the old file's name, so that a crash never leaves
// the name on a file whose bytes were not written; a flush that fails is the
// close's failure and keeps the old file.
TEST_F(UnixHostFileTest, TheFileIsFlushedBeforeItsCloseAndItsRename) {
  struct Case {
    const char* what;
    const char* name;
    int flushError;
    int closeCode;
    std::string after;
  };
  const Case cases[] = {
      {"replaced", "pic", 0, kNone, "new pic"},
      {"written in place", "twice", 0, kNone, "new pic"},
      {"replaced, the flush failing", "pic", EIO, Code(FailureCode::kDeviceIoError), "old"},
      {"replaced, the disk full at the flush", "pic", ENOSPC, Code(FailureCode::kDiskFull), "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(dir_ / "pic", "old");
    fs::remove(dir_ / "twice");
    fs::remove(dir_ / "other name");
    Put(dir_ / "twice", "the old picture");
    fs::create_hard_link(dir_ / "twice", dir_ / "other name");
    std::vector<std::string> seen;
    HostCalls calls = HostCalls::Real();
    const HostCalls real = HostCalls::Real();
    calls.flush = [&](int fd) {
      struct stat st {};
      const bool open = ::fstat(fd, &st) == 0;
      seen.push_back("flush " + std::string(open ? "open" : "closed") + " " +
                     std::to_string(open ? st.st_size : -1) + " " + Slurp(dir_ / c.name));
      return c.flushError != 0 ? c.flushError : real.flush(fd);
    };
    calls.rename = [&](const std::string& from, const std::string& to) {
      seen.push_back("rename");
      return real.rename(from, to);
    };
    UnixHostFile file(calls);
    file.OpenForWriting(Name(c.name), WriteMode::kReplaceSafely, 7);
    file.Write("new pic");
    EXPECT_EQ(CodeOf([&] { file.Close(); }), c.closeCode);
    const bool inPlace = std::string(c.name) == "twice";
    std::vector<std::string> want = {"flush open 7 " + std::string(inPlace ? "new pic" : "old")};
    if (!inPlace && c.flushError == 0) want.push_back("rename");
    EXPECT_EQ(seen, want);
    EXPECT_EQ(Slurp(dir_ / c.name), c.after);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"pic", "twice", "other name"}));
}

// A bind-mounted file cannot be renamed over: the finished replacement is
// written into it in place, and the temporary is removed.
TEST_F(UnixHostFileTest, ABindMountedFileIsWrittenInPlace) {
  Put(dir_ / "pic", "the file under the mount");
  Put(dir_ / "mounted", "old");
  const std::string said = CheckInChild([&] {
    const std::string mounts = PrivateMounts();
    if (!mounts.empty()) return mounts;
    if (::mount((dir_ / "mounted").c_str(), (dir_ / "pic").c_str(), nullptr, MS_BIND, nullptr) !=
        0) {
      return "skip: no bind mount here: "s + std::strerror(errno);
    }
    Report report;
    const ino_t before = Inode(dir_ / "pic");
    UnixHostFile file;
    file.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 11);
    file.Write("new picture");
    report.Expect(Slurp(dir_ / "pic") == "old", "the old content went before the close");
    report.ExpectCode(CodeOf([&] { file.Close(); }), kNone, "the close");
    report.Expect(Slurp(dir_ / "pic") == "new picture", "the new content is not there");
    report.Expect(Inode(dir_ / "pic") == before, "the file was replaced");
    return report.said();
  });
  if (said.starts_with("skip: ")) GTEST_SKIP() << said.substr(6);
  EXPECT_EQ(said, "");
  EXPECT_EQ(Slurp(dir_ / "mounted"), "new picture");
  EXPECT_EQ(Slurp(dir_ / "pic"), "the file under the mount");
  EXPECT_EQ(Entries(), (std::set<std::string>{"pic", "mounted"}));
}

// The renames the host may refuse although the file can be written, through
// the replaceable host calls; only the in-place writing's own failure is
// reported, once, by the close.
TEST_F(UnixHostFileTest, ARefusedRenameFallsBackToWritingInPlace) {
  struct Case {
    int renameError;
    int reserveError;
    int closeCode;
    bool written;
  };
  const Case cases[] = {
      {EBUSY, 0, kNone, true},
      {EXDEV, 0, kNone, true},
      {EPERM, 0, kNone, true},
      {EACCES, 0, kNone, true},
      {EXDEV, ENOSPC, Code(FailureCode::kDiskFull), false},
      {EIO, 0, Code(FailureCode::kDeviceIoError), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(std::strerror(c.renameError)) + ", then " +
                 std::strerror(c.reserveError));
    Put(dir_ / "pic", "the old picture");
    const ino_t before = Inode(dir_ / "pic");
    HostCalls calls = HostCalls::Real();
    int renames = 0;
    calls.rename = [&](const std::string&, const std::string&) {
      ++renames;
      return c.renameError;
    };
    calls.reserveBlocks = [&](int, off_t) { return c.reserveError; };
    UnixHostFile file(calls);
    file.OpenForWriting(Name("pic"), WriteMode::kReplaceSafely, 7);
    file.Write("new pic");
    EXPECT_EQ(Entries().size(), 2u) << "no temporary was made";
    EXPECT_EQ(CodeOf([&] { file.Close(); }), c.closeCode);
    EXPECT_EQ(renames, 1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Slurp(dir_ / "pic"), c.written ? "new pic" : "the old picture");
    EXPECT_EQ(Inode(dir_ / "pic"), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"pic"});
  }
}

// A FIFO held open by a reader that does not read: the write gives up with 57
// once no byte has been taken for 2 s, and the file is closed. A
// reader that does read gets every byte, however long the whole write takes:
// only a stall counts, not the time since the write began.
TEST_F(UnixHostFileTest, AStalledWriteToAFifoFails) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  // Far more than a pipe holds.
  const std::string bytes(1 << 20, 'p');
  struct Case {
    const char* what;
    bool fakeClock;
    bool reads;
    // With the replaced clock: every other second the reader takes what the
    // pipe holds, so no second passes without a byte taken, while the whole
    // write takes far longer than the stall limit.
    bool readsAsTheClockTicks = false;
  };
  const Case cases[] = {
      {"a replaced clock", true, false},
      {"the real clock", false, false},
      {"a reader that reads", false, true},
      {"a reader that reads every other second", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t drainer = c.reads ? ::fork() : 0;
    ASSERT_GE(drainer, 0);
    if (c.reads && drainer == 0) {
      std::size_t got = 0;
      char buffer[65536];
      pollfd ready{reader, POLLIN, 0};
      while (got < bytes.size() && ::poll(&ready, 1, 20000) > 0) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        ::usleep(1000);
      }
      ::_exit(got == bytes.size() ? 0 : 1);
    }
    const std::string said = CheckInChild(
        [&] {
          // The reader is this test's, another process than the writer's: a
          // FIFO the writer itself holds open is refused. A writer that reads
          // on the side opens its own end only once its open is through.
          ::close(reader);
          int drain = -1;
          HostCalls calls = HostCalls::Real();
          std::size_t taken = 0;
          if (c.fakeClock) {
            auto now = std::make_shared<std::chrono::steady_clock::time_point>();
            calls.now = [&, now] {
              *now += 1s;
              if (c.readsAsTheClockTicks && (now->time_since_epoch() / 1s) % 2 == 0) {
                char buffer[65536];
                ssize_t n = 0;
                while ((n = ::read(drain, buffer, sizeof buffer)) > 0)
                  taken += static_cast<std::size_t>(n);
              }
              return *now;
            };
          }
          Report report;
          UnixHostFile file(calls);
          file.OpenForWriting(fifo.string(), WriteMode::kReplaceSafely,
                              static_cast<std::int64_t>(bytes.size()));
          if (c.readsAsTheClockTicks) drain = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
          const auto start = std::chrono::steady_clock::now();
          const int code = CodeOf([&] { file.Write(bytes); });
          const auto took = std::chrono::steady_clock::now() - start;
          if (c.reads || c.readsAsTheClockTicks) {
            report.ExpectCode(code, kNone, "the write");
            report.ExpectCode(CodeOf([&] { file.Close(); }), kNone, "the close");
            if (c.readsAsTheClockTicks) {
              char buffer[65536];
              ssize_t n = 0;
              while ((n = ::read(drain, buffer, sizeof buffer)) > 0)
                taken += static_cast<std::size_t>(n);
              report.Expect(taken == bytes.size(), "not every byte arrived");
            }
            return report.said();
          }
          report.ExpectCode(code, Code(FailureCode::kDeviceIoError), "the write");
          report.Expect(!file.IsOpen(), "the file is still open");
          report.ExpectCode(CodeOf([&] { file.Write("x"); }),
                            Code(FailureCode::kBadFileNameOrNumber), "the next write");
          report.Expect(c.fakeClock || (took >= 2s && took < 4s),
                        "gave up after " + std::to_string(took / 1ms) + " ms, not 2 s");
          return report.said();
        },
        30s);
    ::close(reader);
    EXPECT_EQ(said, "");
    if (c.reads) {
      int status = 0;
      ASSERT_EQ(::waitpid(drainer, &status, 0), drainer);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not every byte arrived";
    }
  }
}

// A regular file whose reads are never answered (a hung FUSE daemon here):
// the read gives up with 57 once 2 s pass without an answer, and closes the
// file, for lines and for bytes alike. A signal that ends the program, come
// while the read is waited for, ends it there, long before the 2 s.
TEST_F(UnixHostFileTest, AReadWithoutAnAnswerGivesUp) {
  struct Case {
    const char* what;
    Open how;
    bool signalled;
  };
  const Case cases[] = {
      {"a line read", Open::kRead, false},
      {"a byte read", Open::kRaw, false},
      {"a line read, and the program told to end", Open::kRead, true},
  };
  static volatile sig_atomic_t ending = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = CheckInChild(
        [&] {
          const std::string mounts = PrivateMounts();
          if (!mounts.empty()) return mounts;
          const fs::path mnt = dir_ / "fuse";
          fs::create_directory(mnt);
          const StalledFileSystem stalled(mnt.string());
          if (!stalled.why().empty()) return "skip: " + stalled.why();
          HostCalls calls = HostCalls::Real();
          calls.ending = [] { return ending != 0; };
          struct sigaction noted {};
          noted.sa_handler = [](int) { ending = 1; };
          ::sigaction(SIGTERM, &noted, nullptr);
          Report report;
          UnixHostFile file(calls);
          OpenFile(file, c.how, stalled.StalledFile());
          // Sent once the read has reached the daemon, as a kill by the user.
          const pthread_t reading = ::pthread_self();
          std::thread sender;
          if (c.signalled) {
            sender = std::thread([&stalled, reading] {
              if (stalled.WaitForRead(10s)) ::pthread_kill(reading, SIGTERM);
            });
          }
          const auto start = std::chrono::steady_clock::now();
          bool ended = false;
          const int code = CodeOf([&] {
            try {
              if (c.how == Open::kRead) {
                file.ReadLine();
              } else {
                file.ReadBytes(0, 1920);
              }
            } catch (const ProgramEnd&) {
              ended = true;
            }
          });
          const auto took = std::chrono::steady_clock::now() - start;
          if (sender.joinable()) sender.join();
          report.Expect(!file.IsOpen(), "the file is still open");
          if (c.signalled) {
            report.Expect(ended, "the program was not ended, code " + std::to_string(code));
            report.Expect(took < 1s, "ended only after " + std::to_string(took / 1ms) + " ms");
            return report.said();
          }
          report.ExpectCode(code, Code(FailureCode::kDeviceIoError), "the read");
          report.Expect(took >= 2s && took < 4s,
                        "gave up after " + std::to_string(took / 1ms) + " ms, not 2 s");
          report.ExpectCode(CodeOf([&] { file.ReadBytes(0, 1); }),
                            Code(FailureCode::kBadFileNameOrNumber), "the next read");
          return report.said();
        },
        20s);
    if (said.starts_with("skip: ")) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
  }
}

// A terminal, by its name or through a link, is closed before a byte moves.
TEST_F(UnixHostFileTest, TerminalsAreRefused) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  fs::create_symlink(terminal, dir_ / "tty");
  // Held open so the master reads EAGAIN, not EIO, while nothing was sent.
  const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  for (const std::string& name : {terminal, Name("tty")}) {
    for (const Open how : {Open::kWriteInPlace, Open::kWriteReplacing, Open::kRaw, Open::kRead}) {
      SCOPED_TRACE(name + " opened as " + std::to_string(static_cast<int>(how)));
      EXPECT_EQ(CodeOf([&] { OpenFile(file_, how, name); }),
                Code(FailureCode::kPathFileAccessError));
      EXPECT_FALSE(file_.IsOpen());
      EXPECT_EQ(CodeOf([&] { file_.Write("\x1b]0;title\x07"); }),
                Code(FailureCode::kBadFileNameOrNumber));
    }
  }
  char got = 0;
  EXPECT_EQ(::read(master, &got, 1), -1) << "a byte reached the terminal";
  EXPECT_EQ(errno, EAGAIN);
  ::close(held);
  ::close(master);
}

// A session leader with no controlling terminal takes the first terminal it
// opens as its own, unless told not to; the program never does, whichever
// open meets the terminal, or a job started under setsid would get the
// user's keys and hang-ups of a terminal it merely named.
TEST_F(UnixHostFileTest, ATerminalNamedAsAFileNeverBecomesTheControllingOne) {
  for (const Open how : {Open::kRead, Open::kRaw, Open::kWriteInPlace, Open::kWriteReplacing}) {
    SCOPED_TRACE("opened as " + std::to_string(static_cast<int>(how)));
    const std::string said = CheckInChild([&] {
      if (::setsid() < 0) return "skip: no new session: "s + std::strerror(errno);
      const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return "skip: no pseudo-terminal: "s + std::strerror(errno);
      }
      Report report;
      UnixHostFile file;
      report.ExpectCode(CodeOf([&] { OpenFile(file, how, ::ptsname(master)); }),
                        Code(FailureCode::kPathFileAccessError), "the open");
      const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      report.Expect(controlling < 0, "the terminal became the controlling one");
      return report.said();
    });
    if (said.starts_with("skip: ")) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
  }
}

// What the program itself holds open, named as a file: a pipe through
// /proc/self/fd/N or /dev/fd/N (either end), a file it keeps, by any of its
// names. Each open that could write or take bytes is refused before a byte
// moves; a load only reads a regular file, which takes nothing from anyone.
TEST_F(UnixHostFileTest, FilesTheProgramHoldsAreRefused) {
  int wake[2];
  ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
  Put(dir_ / "kept", "old\r\n");
  const int kept = ::open((dir_ / "kept").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  fs::create_symlink(dir_ / "kept", dir_ / "link");
  const auto fd = [](const char* folder, int n) { return folder + std::to_string(n); };

  for (const std::string& name :
       {fd("/proc/self/fd/", wake[1]), fd("/dev/fd/", wake[1]), fd("/proc/self/fd/", wake[0]),
        fd("/dev/fd/", kept), Name("kept"), Name("link")}) {
    for (const Open how : {Open::kWriteReplacing, Open::kWriteInPlace, Open::kRaw}) {
      SCOPED_TRACE(name + " opened as " + std::to_string(static_cast<int>(how)));
      EXPECT_EQ(CodeOf([&] { OpenFile(file_, how, name); }),
                Code(FailureCode::kPathFileAccessError));
      EXPECT_FALSE(file_.IsOpen());
    }
  }
  char got = 0;
  EXPECT_EQ(::read(wake[0], &got, 1), -1) << "a byte reached the pipe";
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(Slurp(dir_ / "kept"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"kept", "link"}));
  file_.OpenForReading(fd("/dev/fd/", kept));
  EXPECT_EQ(file_.ReadLine(), "old");

  // Let go of, they are files like any other.
  file_.Close();
  ::close(kept);
  file_.OpenForWriting(Name("kept"), WriteMode::kReplaceSafely, 3);
  file_.Write("new");
  file_.Close();
  EXPECT_EQ(Slurp(dir_ / "kept"), "new");
  ::close(wake[0]);
  ::close(wake[1]);
}

// The cap of 16 MiB bounds what a line holds, so it counts the bytes the line
// keeps: zeros, which it drops, do not count, however many come before or
// within it. A line that keeps 16 MiB is given up with 14 and the file is
// closed, so the next line is 52.
TEST_F(UnixHostFileTest, TheLineCapCountsTheBytesALineKeeps) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string glyphs;
  for (int n = 0; n < 1920; ++n) {
    const char c = static_cast<char>(27 + n % 229);  // no 0, 13 or 26
    glyphs += c;
  }
  const std::string fore(1920, 'h');
  const std::string back(1920, 'e');
  const std::string picture = glyphs + "\r\n" + fore + "\r\n" + back + "\r\n";
  const std::string belowCap(16 * kMiB - 1, 'a');
  std::string belowCapAmidZeros;
  for (int n = 0; n < 16; ++n)
    belowCapAmidZeros += std::string(kMiB, '\0') + std::string(kMiB, 'a');
  belowCapAmidZeros.pop_back();

  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // read before the end
    int codeAfter;                   // what the next read gives
  };
  const Case cases[] = {
      {"17 MiB of zeros before a picture",
       std::string(17 * kMiB, '\0') + picture,
       {glyphs, fore, back},
       Code(FailureCode::kInputPastEndOfFile)},
      {"a line one byte below the cap",
       belowCap + "\r\nb",
       {belowCap, "b"},
       Code(FailureCode::kInputPastEndOfFile)},
      {"a line one byte below the cap amid 16 MiB of zeros",
       belowCapAmidZeros + "\r\nb",
       {belowCap, "b"},
       Code(FailureCode::kInputPastEndOfFile)},
      {"a line of exactly the cap",
       std::string(16 * kMiB, 'a') + "\r\nb",
       {},
       Code(FailureCode::kOutOfStringSpace)},
      // The zero shifts the pieces read, so the line is whole within one
      // piece and only its finished length can give it up.
      {"a line of exactly the cap ended within one piece read",
       std::string(1, '\0') + std::string(16 * kMiB, 'a') + "\r\nb",
       {},
       Code(FailureCode::kOutOfStringSpace)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(dir_ / "lines", c.file);
    file_.OpenForReading(Name("lines"));
    for (const std::string& line : c.lines) {
      std::string got;
      ASSERT_EQ(CodeOf([&] { got = file_.ReadLine(); }), kNone);
      EXPECT_TRUE(got == line) << "a line of " << got.size() << " bytes, want " << line.size();
    }
    EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), c.codeAfter);
    const bool givenUp = c.codeAfter == Code(FailureCode::kOutOfStringSpace);
    EXPECT_EQ(file_.IsOpen(), !givenUp);
    if (givenUp) {
      EXPECT_EQ(CodeOf([&] { file_.ReadLine(); }), Code(FailureCode::kBadFileNameOrNumber));
    }
    file_.Close();
  }
}

// A file of nothing but zeros is one empty line, then the end, and the zeros
// are not held on the way: neither 64 MiB of them written out, nor a sparse
// file of 1 GiB.
TEST_F(UnixHostFileTest, ZerosAreNotHeld) {
  const fs::path sparse = dir_ / "sparse";
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, off_t{1} << 30) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "this file system takes no sparse file of 1 GiB";
  }
  const fs::path written = dir_ / "written";
  {
    std::ofstream out(written, std::ios::binary);
    const std::string zeros(std::size_t{1} << 20, '\0');
    for (int n = 0; n < 64; ++n)
      out << zeros;
  }
  for (const fs::path& zeros : {written, sparse}) {
    SCOPED_TRACE(zeros.filename().string());
    const std::string said = CheckInChild([&] {
      const auto peakKiB = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
      };
      const long before = peakKiB();
      Report report;
      UnixHostFile file;
      file.OpenForReading(zeros.string());
      std::string line = "untouched";
      report.ExpectCode(CodeOf([&] { line = file.ReadLine(); }), kNone, "the first line");
      report.Expect(line.empty(), "the first line holds " + std::to_string(line.size()) + " bytes");
      report.ExpectCode(CodeOf([&] { file.ReadLine(); }), Code(FailureCode::kInputPastEndOfFile),
                        "the second line");
      const long grewMiB = (peakKiB() - before) / 1024;
      report.Expect(grewMiB < 16, "memory grew by " + std::to_string(grewMiB) + " MiB");
      return report.said();
    });
    EXPECT_EQ(said, "");
  }
}

// Under a read lease the file can still be read: import falls back to it.
// Under a write lease every open is refused, and the first refusal's code
// stays.
TEST_F(UnixHostFileTest, RawAccessUnderALeaseFallsBackToReading) {
  Put(dir_ / "read lease", "old");
  Put(dir_ / "write lease", "old");
  {
    const LeaseHolder lease(dir_ / "read lease", F_RDLCK, O_RDONLY);
    if (!lease.held()) GTEST_SKIP() << "this file system gives no leases";
    file_.OpenForRawAccess(Name("read lease"));
    EXPECT_EQ(file_.ReadBytes(0, 1920), "old");
    EXPECT_EQ(CodeOf([&] { file_.Write("x"); }), Code(FailureCode::kPathFileAccessError));
    file_.Close();
  }
  {
    const LeaseHolder lease(dir_ / "write lease", F_WRLCK, O_WRONLY);
    if (!lease.held()) GTEST_SKIP() << "this file system gives no write leases";
    EXPECT_EQ(CodeOf([&] { file_.OpenForRawAccess(Name("write lease")); }),
              Code(FailureCode::kPermissionDenied));
    EXPECT_FALSE(file_.IsOpen());
  }
  EXPECT_EQ(Slurp(dir_ / "read lease"), "old");
  EXPECT_EQ(Slurp(dir_ / "write lease"), "old");
}

}  // namespace
}  // namespace glyphsmith
