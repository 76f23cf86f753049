// The output writer on real files, links, FIFOs, devices and terminals, each
// test in a fresh directory under /tmp.

#include "convert/output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>

#include "convert/convert_failure.h"
#include "convert/scratch_folder.h"

namespace glyphsmith::convert {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The message of the failure the write throws, or "" when it succeeds.
std::string WriteFailure(const std::string& path, const std::string& bytes) {
  try {
    WriteOutputFile(path, bytes);
  } catch (const ConvertFailure& failure) {
    return failure.what();
  }
  return "";
}

// The exit status of a child that may not be traced here.
constexpr int kUntraceable = 100;

// The wait status of a child that writes `bytes` to `name` in `dir` and is
// sent `sig` as it starts writing the temporary beside it (".name.XXXXXX"),
// or -1. The child runs traced, so that the signal comes at that moment.
int WaitOfWriteSignalled(const std::string& dir, const std::string& name, const std::string& bytes,
                         int sig, bool ignored) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::signal(sig, ignored ? SIG_IGN : SIG_DFL);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kUntraceable);
    ::raise(SIGSTOP);
    ::_exit(WriteFailure(dir + "/" + name, bytes).empty() ? 0 : 101);
  }
  const std::string temporary = dir + "/." + name + ".";
  int wait = 0;
  if (::waitpid(pid, &wait, 0) != pid) return -1;
  if (!WIFSTOPPED(wait)) return wait;
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool sent = false;
  int deliver = 0;  // the first stop's SIGSTOP is not passed on
  while (::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) == 0) {
    deliver = 0;
    if (::waitpid(pid, &wait, 0) != pid) break;
    if (WIFEXITED(wait) || WIFSIGNALED(wait)) return wait;
    if (WSTOPSIG(wait) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(wait);
      continue;
    }
    __ptrace_syscall_info info{};
    if (sent || ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_write) {
      continue;
    }
    const std::string link =
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(info.entry.args[0]);
    char target[4096] = {};
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::string_view(target).starts_with(temporary)) {
      ::kill(pid, sig);
      sent = true;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &wait, 0);
  return -1;
}

class OutputFileTest : public ScratchFolderTest {};

TEST_F(OutputFileTest, RegularFilesAndNewNamesAreReplacedWhole) {
  const mode_t mask = ::umask(022);
  const std::string longName(250, 'n');  // the temporary's name must still fit
  Put(Path("private"), "old");
  ::chmod(Path("private").c_str(), 0600);
  Put(Path(longName + "x"), "old");
  struct Case {
    std::string name;
    mode_t mode;
  };
  for (const Case& c : std::vector<Case>{
           {"new", 0644},
           {"private", 0600},
           {longName, 0644},
           {longName + "x", 0644},
       }) {
    EXPECT_EQ(WriteFailure(Path(c.name), "bytes of " + c.name), "") << c.name;
    EXPECT_EQ(Slurp(Path(c.name)), "bytes of " + c.name);
    EXPECT_EQ(ModeOf(Path(c.name)), S_IFREG | c.mode) << c.name;
  }
  ::umask(mask);
  EXPECT_EQ(Entries(), (std::set<std::string>{"new", "private", longName, longName + "x"}));
}

TEST_F(OutputFileTest, LinksAreFollowedAndStayLinks) {
  fs::create_directory(Path("sub"));
  Put(Path("sub/target"), "old");
  ::chmod(Path("sub/target").c_str(), 0640);
  fs::create_symlink("sub/target", Path("link"));
  fs::create_symlink("link", Path("link-to-link"));
  fs::create_symlink("sub/missing", Path("dangling"));

  EXPECT_EQ(WriteFailure(Path("link-to-link"), "through two links"), "");
  EXPECT_EQ(WriteFailure(Path("dangling"), "made at the end"), "");

  EXPECT_TRUE(S_ISLNK(ModeOf(Path("link"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("link-to-link"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("dangling"))));
  EXPECT_EQ(Slurp(Path("sub/target")), "through two links");
  EXPECT_EQ(ModeOf(Path("sub/target")), S_IFREG | 0640);
  EXPECT_EQ(Slurp(Path("sub/missing")), "made at the end");
  EXPECT_EQ(Entries(), (std::set<std::string>{"sub", "link", "link-to-link", "dangling"}));
}

// The kernel's links to open files (/dev/stdout, /proc/self/fd/N) read as the
// path the file had when it was opened; where that path no longer leads to
// the file, the file itself is written, and no other is made or replaced.
TEST_F(OutputFileTest, AnOpenFileWhoseNameIsGoneIsWrittenThrough) {
  Put(Path("gone"), "old bytes, longer than the new");
  // Opened as the shell opens an output for ">".
  const int fd = ::open(Path("gone").c_str(), O_RDWR | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::unlink(Path("gone").c_str()), 0);
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char text[4096] = {};
  if (::readlink(link.c_str(), text, sizeof text - 1) <= 0) {
    ::close(fd);
    GTEST_SKIP() << "no /proc/self/fd here";
  }
  // What the link reads as now: another file's name.
  const std::string other = text;
  ASSERT_EQ(other, Path("gone (deleted)"));
  Put(other, "someone else's");

  EXPECT_EQ(WriteFailure(link, "new"), "");
  char got[64] = {};
  EXPECT_EQ(::pread(fd, got, sizeof got, 0), 3);
  EXPECT_EQ(std::string(got), "new");
  ::close(fd);
  EXPECT_EQ(Slurp(other), "someone else's");
  EXPECT_EQ(Entries(), (std::set<std::string>{"gone (deleted)"}));
}

// The descriptors the shell opened for the command, named through the kernel's
// links, are written where they stand, as "-" is: ">>" appends, and neither
// the file nor a stranger named as it was is replaced.
TEST_F(OutputFileTest, OwnDescriptorsAreWrittenWhereTheyStand) {
  Put(Path("log"), "kept\n");
  const int fd = ::open(Path("log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path("log").c_str(), &before), 0);
  for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
    EXPECT_EQ(WriteFailure(prefix + std::to_string(fd), prefix + "\n"), "") << prefix;
  }
  ::close(fd);
  EXPECT_EQ(Slurp(Path("log")), "kept\n/proc/self/fd/\n/dev/fd/\n");
  struct stat after {};
  ASSERT_EQ(::stat(Path("log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Entries(), (std::set<std::string>{"log"}));
}

// A FIFO, a link to one, a socket and a device are written into, never
// replaced by a file.
TEST_F(OutputFileTest, FifosAndDevicesAreWrittenDirectly) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", Path("to-fifo"));
  const std::string bytes(200000, 'f');  // more than a pipe holds
  for (const std::string name : {"fifo", "to-fifo"}) {
    std::future<std::string> read =
        std::async(std::launch::async, [&] { return Slurp(Path("fifo")); });
    EXPECT_EQ(WriteFailure(Path(name), bytes), "") << name;
    EXPECT_TRUE(read.get() == bytes) << name;
  }
  EXPECT_TRUE(S_ISFIFO(ModeOf(Path("fifo"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("to-fifo"))));

  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::future<std::string> received = std::async(std::launch::async, [listener] {
    const int peer = ::accept(listener, nullptr, nullptr);
    std::string got;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(peer, buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    ::close(peer);
    return got;
  });
  EXPECT_EQ(WriteFailure(socketPath, bytes), "");
  EXPECT_TRUE(received.get() == bytes);
  ::close(listener);
  EXPECT_TRUE(S_ISSOCK(ModeOf(socketPath)));

  EXPECT_EQ(WriteFailure("/dev/null", bytes), "");
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"fifo", "to-fifo", "socket"}));
}

TEST_F(OutputFileTest, ATerminalIsRefused) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  fs::create_symlink(name, Path("to-terminal"));
  for (const std::string& path : {std::string(name), Path("to-terminal")}) {
    EXPECT_EQ(WriteFailure(path, "\x1b[2J"),
              path +
                  ": is a terminal, which these bytes would garble; give a file or redirect "
                  "to one")
        << path;
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char got = 0;
  EXPECT_LT(::read(master, &got, 1), 1) << "a byte reached the terminal";
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("to-terminal"))));
  ::close(slave);
  ::close(master);
}

// Root converting someone's file, or a link to it, leaves the file theirs.
TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  Put(Path("theirs"), "old");
  ASSERT_EQ(::chown(Path("theirs").c_str(), 65534, 65534), 0);
  ::chmod(Path("theirs").c_str(), 0640);
  fs::create_directory(Path("sub"));
  Put(Path("sub/other"), "old");
  ASSERT_EQ(::chown(Path("sub/other").c_str(), 1234, 5678), 0);
  ::chmod(Path("sub/other").c_str(), 0604);
  fs::create_symlink("sub/other", Path("link"));
  struct Case {
    std::string name;
    std::string file;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  for (const Case& c : std::vector<Case>{
           {"theirs", "theirs", 65534, 65534, 0640},
           {"link", "sub/other", 1234, 5678, 0604},
       }) {
    EXPECT_EQ(WriteFailure(Path(c.name), "new"), "") << c.name;
    EXPECT_EQ(Slurp(Path(c.file)), "new") << c.name;
    struct stat st {};
    ASSERT_EQ(::lstat(Path(c.file).c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_uid, c.uid) << c.name;
    EXPECT_EQ(st.st_gid, c.gid) << c.name;
    EXPECT_EQ(st.st_mode, S_IFREG | c.mode) << c.name;
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("link"))));
  EXPECT_EQ(Entries(), (std::set<std::string>{"theirs", "sub", "link"}));
}

// A user not in the file's group cannot give the new file that group; the
// group it gets instead may do only what others could, here nothing.
TEST_F(OutputFileTest, AGroupThatCannotBeKeptGetsNoMoreThanOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case is set up by root, for nobody";
  Put(Path("mine"), "old");
  ASSERT_EQ(::chown(Path("mine").c_str(), 65534, 0), 0);
  ::chmod(Path("mine").c_str(), 0660);
  ::chmod(dir_.c_str(), 0777);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(WriteFailure(Path("mine"), "new").empty() ? 0 : 101);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(pid, &wait, 0), pid);
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 0);
  EXPECT_EQ(Slurp(Path("mine")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(Path("mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode, S_IFREG | 0600);
  EXPECT_EQ(Entries(), (std::set<std::string>{"mine"}));
}

// A signal that ends the program while it writes a replacement takes the
// temporary with it, leaves the old file as it was and ends the process as
// it would have; one ignored (under nohup) lets the write finish.
TEST_F(OutputFileTest, AnEndingSignalWhileWritingLeavesNoTemporary) {
  const std::string bytes(3 << 20, 'n');  // more than one piece
  struct Case {
    int sig;
    bool ignored;
  };
  for (const Case& c :
       std::vector<Case>{{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGHUP, true}}) {
    Put(Path("old"), "old");
    // As the kernel names the temporary it is written to.
    const std::string dir = fs::canonical(dir_).string();
    const int wait = WaitOfWriteSignalled(dir, "old", bytes, c.sig, c.ignored);
    const std::string what = std::string(::strsignal(c.sig)) + (c.ignored ? ", ignored" : "");
    ASSERT_NE(wait, -1) << what;
    if (WIFEXITED(wait) && WEXITSTATUS(wait) == kUntraceable) {
      GTEST_SKIP() << "this host does not let a test trace its child";
    }
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << what;
      EXPECT_TRUE(Slurp(Path("old")) == bytes) << what;
    } else {
      EXPECT_TRUE(WIFSIGNALED(wait) && WTERMSIG(wait) == c.sig) << what << ": " << wait;
      EXPECT_TRUE(Slurp(Path("old")) == "old") << what << ": the old file was replaced";
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"old"})) << what;
  }
}

// As the shell's `>` refuses it; root may write anything, so the case runs
// as nobody.
TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsRefused) {
  Put(Path("read-only"), "kept");
  ::chmod(Path("read-only").c_str(), 0444);
  ::chmod(dir_.c_str(), 0777);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    const bool refused =
        WriteFailure(Path("read-only"), "new") == Path("read-only") + ": Permission denied";
    ::_exit(refused ? 0 : 101);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(pid, &wait, 0), pid);
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 0);
  EXPECT_EQ(Slurp(Path("read-only")), "kept");
  EXPECT_EQ(Entries(), (std::set<std::string>{"read-only"}));
}

TEST_F(OutputFileTest, NamesInMessagesCannotReachTheTerminal) {
  const std::string name = Path("no\x1b[31mdir/x\x7f\xc2\x9b\\");
  EXPECT_EQ(WriteFailure(name, "x"),
            Path("no\\x1b[31mdir/x\\x7f\\xc2\\x9b\\\\") + ": No such file or directory");
}

}  // namespace
}  // namespace glyphsmith::convert
