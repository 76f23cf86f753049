#include "files/recovery_copy.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "art/picture_lines.h"
#include "editor/canvas.h"
#include "files/picture_file.h"
#include "support/file_contents.h"

namespace glyphsmith {
namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

TEST(RecoveryCopyTest, TheFolderComesFromTheStateHomeOrTheHome) {
  struct Case {
    const char* stateHome;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/s", "/h", "/s/glyphsmith"},
      {"/s", nullptr, "/s/glyphsmith"},
      {nullptr, "/h", "/h/.local/state/glyphsmith"},
      {"", "/h", "/h/.local/state/glyphsmith"},
      // A relative value is to be ignored, not taken from the working folder.
      {"state", "/h", "/h/.local/state/glyphsmith"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {nullptr, "home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_STATE_HOME=") + (c.stateHome ? c.stateHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    const std::map<std::string, const char*> env = {{"XDG_STATE_HOME", c.stateHome},
                                                    {"HOME", c.home}};
    EXPECT_EQ(RecoveryFolder([&](const char* name) { return env.at(name); }), c.folder);
  }
}

TEST(RecoveryCopyTest, ACopyIsNamedByItsLocalTimeAndProcess) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_sec = 7;
  EXPECT_EQ(RecoveryCopyName(when, 4321), "recovered-20260304-050607-4321.gsm");
}

// Oldest first by the time in the name, then by the process number as a
// number; names of any other form are never chosen.
TEST(RecoveryCopyTest, OnlyTheCopiesBeyondTheNewestAreChosen) {
  const std::vector<std::string> names = {
      "recovered-20250101-000000-100.gsm",
      "recovered-20240101-000000-7.gsm",
      "recovered-20250101-000000-99.gsm",
      "recovered-20240101-235959-1.gsm",
      "notes.txt",
      ".recovered-20200101-000000-1.gsm.part",
      "recovered-20200101-000000-1.gsm.bak",
      "recovered-2020010-000000-1.gsm",
      "recovered-20200101-000000-.gsm",
      "recovered-20200101-0000x0-1.gsm",
      "recovered-20200101_000000-1.gsm",
      ".",
      "..",
  };
  EXPECT_EQ(CopiesBeyondNewest(names, 2),
            (std::vector<std::string>{"recovered-20240101-000000-7.gsm",
                                      "recovered-20240101-235959-1.gsm"}));
  EXPECT_EQ(CopiesBeyondNewest(names, 3),
            (std::vector<std::string>{"recovered-20240101-000000-7.gsm"}));
  EXPECT_EQ(CopiesBeyondNewest(names, 4), std::vector<std::string>{});
  EXPECT_EQ(CopiesBeyondNewest(names, 0).size(), 4u);
}

// Runs `body` in a child process and returns its exit status, or -1.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RecoveryCopyWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glyphsmith-copy-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ResetCanvas(canvas_);
    canvas_.glyphs[0] = '\xdb';
    canvas_.foreCodes[0] = 'h';
    canvas_.backCodes[1919] = 'e';
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string PictureFile() const {
    return art::PictureFileLine(canvas_.glyphs) + art::PictureFileLine(canvas_.foreCodes) +
           art::PictureFileLine(canvas_.backCodes);
  }

  fs::path dir_;
  Canvas canvas_;
};

// The copy is the picture file a save would write, alone in folders made for
// the user alone whatever the umask, and no temporary is left beside it.
TEST_F(RecoveryCopyWriteTest, WritesThePictureFileInPrivateFolders) {
  constexpr mode_t kUmasks[] = {0, 002, 022, 0277};
  for (const mode_t mask : kUmasks) {
    char name[16];
    std::snprintf(name, sizeof name, "umask-%04o", mask);
    SCOPED_TRACE(name);
    const fs::path state = dir_ / name / "state";
    const fs::path folder = state / "glyphsmith";
    const mode_t umaskBefore = umask(mask);
    const bool written = WriteRecoveryCopy(canvas_, folder.string(), "recovered-a.gsm");
    umask(umaskBefore);
    ASSERT_TRUE(written);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"recovered-a.gsm"});
    EXPECT_EQ(testing::FileContents(folder / "recovered-a.gsm"), PictureFile());
    EXPECT_EQ(ModeOf(folder / "recovered-a.gsm"), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(state), 0700u);
  }
}

// A folder that already holds copies keeps the newest twenty, the new one
// among them, and whatever else the user put there.
TEST_F(RecoveryCopyWriteTest, RemovesAllButTheNewestTwentyCopies) {
  std::vector<std::string> earlier;
  for (int n = 0; n < 25; ++n) {
    earlier.push_back("recovered-20240102-0300" + std::string(n < 10 ? "0" : "") +
                      std::to_string(n) + "-5.gsm");
    std::ofstream(dir_ / earlier.back()) << "old";
  }
  std::ofstream(dir_ / "mine.gsm") << "mine";
  ASSERT_TRUE(WriteRecoveryCopy(canvas_, dir_.string(), "recovered-20260101-000000-1.gsm"));
  std::vector<std::string> expected(earlier.begin() + 6, earlier.end());
  expected.push_back("mine.gsm");
  expected.push_back("recovered-20260101-000000-1.gsm");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir_), expected);
}

// A clock set back, or a time zone travelled west, makes the copy written now
// look older than the twenty already there; it is kept all the same, and the
// oldest of those goes instead.
TEST_F(RecoveryCopyWriteTest, TheCopyJustWrittenIsNeverTheOneRemoved) {
  std::vector<std::string> later;
  for (int n = 0; n < 20; ++n) {
    later.push_back("recovered-20990102-0300" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
                    "-5.gsm");
    std::ofstream(dir_ / later.back()) << "old";
  }
  const std::string now = "recovered-20260101-000000-1.gsm";
  ASSERT_TRUE(WriteRecoveryCopy(canvas_, dir_.string(), now));
  EXPECT_EQ(testing::FileContents(dir_ / now), PictureFile());
  std::vector<std::string> expected(later.begin() + 1, later.end());
  expected.push_back(now);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir_), expected);
}

// Real faults: each leaves no copy and nothing half-written, and is no error.
TEST_F(RecoveryCopyWriteTest, AFolderThatCannotTakeTheCopyGetsNothing) {
  // A path through a file: no folder can be made there.
  std::ofstream(dir_ / "plain") << "x";
  EXPECT_FALSE(WriteRecoveryCopy(canvas_, (dir_ / "plain" / "glyphsmith").string(), "c.gsm"));
  EXPECT_FALSE(WriteRecoveryCopy(canvas_, "relative/glyphsmith", "c.gsm"));
  EXPECT_FALSE(fs::exists("relative"));

  // Read-only, for a user the permission bits hold for.
  const fs::path readOnly = dir_ / "read-only";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const int refused = InChild([&] {
    if (geteuid() == 0) {
      if (chown(dir_.c_str(), 65534, 65534) != 0 || chown(readOnly.c_str(), 65534, 65534) != 0 ||
          setgid(65534) != 0 || setuid(65534) != 0) {
        return kSkipped;
      }
    }
    return WriteRecoveryCopy(canvas_, readOnly.string(), "c.gsm") ? 1 : 0;
  });
  if (refused == kSkipped) GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Entries(readOnly), std::vector<std::string>{});
}

// A folder that another user owns or may write into is not used, and is left
// as it was; one that others may only read is.
TEST_F(RecoveryCopyWriteTest, OnlyAFolderOfTheUsersAloneTakesTheCopy) {
  struct Case {
    const char* name;
    mode_t mode;
    bool anotherUsers;
    bool used;
  };
  const Case cases[] = {
      {"the user's alone", 0700, false, true},       {"readable by all", 0755, false, true},
      {"writable by the group", 0770, false, false}, {"writable by others", 0703, false, false},
      {"another user's", 0700, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    // Root is the other user here: the folder is handed to nobody.
    if (c.anotherUsers && (geteuid() != 0 || chown(folder.c_str(), 65534, 65534) != 0)) {
      GTEST_SKIP() << "handing a folder to another user needs root";
    }
    EXPECT_EQ(WriteRecoveryCopy(canvas_, folder.string(), "recovered-a.gsm"), c.used);
    EXPECT_EQ(Entries(folder),
              c.used ? std::vector<std::string>{"recovered-a.gsm"} : std::vector<std::string>{});
    EXPECT_EQ(ModeOf(folder), c.mode);
  }
}

// A disk that fills up under the write: a tmpfs of one page in a mount
// namespace of the child's own (root only).
TEST_F(RecoveryCopyWriteTest, AFullDiskLeavesNeitherCopyNorTemporary) {
  const fs::path disk = dir_ / "disk";
  fs::create_directory(disk);
  const int outcome = InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4k") != 0) {
      return kSkipped;
    }
    const bool written = WriteRecoveryCopy(canvas_, (disk / "glyphsmith").string(), "c.gsm");
    const std::vector<std::string> left = Entries(disk / "glyphsmith");
    return !written && left.empty() ? 0 : 1;
  });
  if (outcome == kSkipped) GTEST_SKIP() << "a private tmpfs needs root and mount namespaces";
  EXPECT_EQ(outcome, 0);
}

// Under a file size limit a copy is written whole where it fits, exactly at
// the limit included, and not begun where it would not: the process is not
// killed by SIGXFSZ and nothing is left.
TEST_F(RecoveryCopyWriteTest, AFileSizeLimitTooSmallForTheCopyLeavesNothing) {
  for (const rlim_t limit : {rlim_t{5766}, rlim_t{5765}, rlim_t{4096}}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const fs::path folder = dir_ / ("limit-" + std::to_string(limit));
    const int outcome = InChild([&] {
      const rlimit fileSize{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return kSkipped;
      return WriteRecoveryCopy(canvas_, folder.string(), "c.gsm") ? 1 : 0;
    });
    ASSERT_NE(outcome, kSkipped);
    const bool fits = limit >= 5766;
    EXPECT_EQ(outcome, fits ? 1 : 0);
    EXPECT_EQ(Entries(folder),
              fits ? std::vector<std::string>{"c.gsm"} : std::vector<std::string>{});
    if (fits) {
      EXPECT_EQ(testing::FileContents(folder / "c.gsm"), PictureFile());
    }
  }
}

// At the end of the program: a copy only of a picture not kept, in the folder
// the environment names.
TEST_F(RecoveryCopyWriteTest, LeavesACopyOnlyOfAnUnkeptPicture) {
  EditorState state;
  ResetCanvas(state.canvas);
  state.keptCanvas.Keep(state.canvas);
  const int outcome = InChild([&] {
    setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    if (LeaveRecoveryCopy(state)) return 1;
    state.canvas = canvas_;
    return LeaveRecoveryCopy(state) ? 0 : 2;
  });
  EXPECT_EQ(outcome, 0);
  const std::vector<std::string> copies = Entries(dir_ / "glyphsmith");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].starts_with("recovered-")) << copies[0];
  EXPECT_EQ(testing::FileContents(dir_ / "glyphsmith" / copies[0]), PictureFile());
}

}  // namespace
}  // namespace glyphsmith
