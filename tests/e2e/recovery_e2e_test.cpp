// The recovery copy as a user meets it: every way the program can end leaves
// the picture in the recovery folder when it was not kept in a file, the copy
// loads back as the picture that was on screen, and the exit looks and ends
// as it always did.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"
#include "support/stalled_file_system.h"

namespace glyphsmith::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierRow1 = "$ earlier output of the shell";
constexpr const char* kEarlierRow2 = "$ glyphsmith";
constexpr std::uintmax_t kPictureFileBytes = 5766;
// The user permission bits count only for a user other than root.
constexpr uid_t kNobody = 65534;

// A picture with stamps, typed text and a blinking cell, drawn in the pen the
// editor starts with.
void DrawAPicture(PtySession& session) {
  session.SendKeys({"a", Key::kRight, "q", Key::kDown, "r", "t"});
  ASSERT_TRUE(session.WaitForText(25, 40, "T")) << session.ScreenDump();
  session.SendKeys({"H", "i", Key::kEnter, Key::kLeft, Key::kLeft, "b"});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(2, 5).blink; }))
      << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());
}

// Rows 1 to 24 as they show: glyph, colours and blink of every cell, but the
// foreground of a blank, which does not show (the editor's start-up screen and
// a picture loaded have blanks in different foregrounds).
std::string PictureOnScreen(const PtySession& session) {
  std::string cells;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell cell = session.Cell(row, col);
      cells += cell.glyph;
      if (cell.glyph != " ") cells += "/" + std::to_string(cell.fg);
      cells += "/" + std::to_string(cell.bg) + (cell.blink ? "b" : "") + " ";
    }
    cells += "\n";
  }
  return cells;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class RecoveryE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glyphsmith-recovery-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(Folder(), fs::perms::owner_all, ignored);
    fs::remove_all(home_, ignored);
  }

  PtyOptions AtHome() const {
    PtyOptions options;
    options.home = home_.string();
    options.earlierContent = std::string(kEarlierRow1) + "\r\n" + kEarlierRow2 + "\r\n";
    return options;
  }
  // Where the sessions' XDG_STATE_HOME points.
  fs::path Folder() const { return home_ / "state" / "glyphsmith"; }

  // Every name in `folder`, hidden ones too, sorted; none if it is missing.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Loads `copy` with "l" in a fresh session and returns the picture shown.
  std::string LoadedBack(const fs::path& copy) const {
    PtySession session(AtHome());
    if (!EditorStarted(session)) return "the editor did not start";
    session.Send("l");
    if (!session.WaitForText(24, 2, "Load filename: ")) return session.ScreenDump();
    session.Send(copy.string() + "\r");
    // The load redraws the whole screen, the status line last.
    if (!session.WaitFor([](const PtySession& s) { return s.Cell(2, 5).blink; }) ||
        !session.WaitForScreenStable()) {
      return session.ScreenDump();
    }
    std::string picture = PictureOnScreen(session);
    QuitWithEsc(session);
    return picture;
  }

  fs::path home_;
};

struct WayOut {
  const char* name;
  std::function<void(PtySession&)> end;
  std::function<bool(const ExitStatus&)> expected;
  bool hangsUp = false;
  // Row 3, below the shell's two rows, once the terminal is back.
  const char* leftBehind = "";
};

void PrintTo(const WayOut& way, std::ostream* out) {
  *out << way.name;
}

const WayOut kWaysOut[] = {
    {"EscInTheEditor", [](PtySession& s) { s.Send(Key::kEsc); },
     [](const ExitStatus& e) { return e.ExitedWith(0); }},
    {"EscOnTheHelpPanel",
     [](PtySession& s) {
       s.Send(Key::kF1);
       ASSERT_TRUE(s.WaitForText(3, 12, "Glyphsmith help")) << s.ScreenDump();
       s.Send(Key::kEsc);
     },
     [](const ExitStatus& e) { return e.ExitedWith(0); }},
    {"EscOnTheErrorBar",
     [](PtySession& s) {
       s.Send("l");
       ASSERT_TRUE(s.WaitForText(24, 2, "Load filename: ")) << s.ScreenDump();
       s.Send(s.home() + "/no-such-picture\r");
       ASSERT_TRUE(s.WaitForText(24, 2, "An error occured while opening file")) << s.ScreenDump();
       s.Send(Key::kEsc);
     },
     // The code of the failure the bar was quit on: 53, file not found.
     [](const ExitStatus& e) { return e.ExitedWith(53); }, false,
     "Glyphsmith encountered errors. Code: 53"},
    {"CtrlCAtAFilenamePrompt",
     [](PtySession& s) {
       s.Send("s");
       ASSERT_TRUE(s.WaitForText(24, 2, "Save filename: ")) << s.ScreenDump();
       s.Send("\x03");
     },
     [](const ExitStatus& e) { return e.ExitedWith(0); }},
    {"Sighup", [](PtySession& s) { s.Kill(SIGHUP); },
     [](const ExitStatus& e) { return e.KilledBy(SIGHUP); }},
    {"Sigterm", [](PtySession& s) { s.Kill(SIGTERM); },
     [](const ExitStatus& e) { return e.KilledBy(SIGTERM); }},
    // Taken up where the command waits for a key, the prompt still open.
    {"SigtermAtAFilenamePrompt",
     [](PtySession& s) {
       s.Send("l");
       ASSERT_TRUE(s.WaitForText(24, 2, "Load filename: ")) << s.ScreenDump();
       s.Send("half-typed");
       ASSERT_TRUE(s.WaitForText(24, 17, "half-typed")) << s.ScreenDump();
       s.Kill(SIGTERM);
     },
     [](const ExitStatus& e) { return e.KilledBy(SIGTERM); }},
    {"Sigint", [](PtySession& s) { s.Kill(SIGINT); },
     [](const ExitStatus& e) { return e.KilledBy(SIGINT); }},
    {"Sigquit", [](PtySession& s) { s.Kill(SIGQUIT); },
     [](const ExitStatus& e) { return e.KilledBy(SIGQUIT); }},
    // SIGHUP ignored, as under nohup: the read of a terminal that has gone is
    // what ends the program.
    {"TheTerminalLost", [](PtySession& s) { s.HangUp(); },
     [](const ExitStatus& e) { return e.ExitedWith(0); }, true},
    // The window closed for real: the SIGHUP and the lost terminal together.
    // Which of the two the program meets first is the kernel's to say; the
    // hang-up may even come after the program ended.
    {"TheWindowClosed", [](PtySession& s) { s.HangUp(); },
     [](const ExitStatus& e) { return e.KilledBy(SIGHUP) || e.ExitedWith(0); }, true},
};

class WayOutE2eTest : public RecoveryE2eTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WayOutE2eTest, LeavesACopyThatLoadsBackAsThePictureOnScreen) {
  const WayOut& way = GetParam();
  PtyOptions options = AtHome();
  options.ignoreHangUp = way.hangsUp;
  std::string drawn;
  pid_t pid = 0;
  {
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    drawn = PictureOnScreen(session);
    pid = session.pid();
    ASSERT_NO_FATAL_FAILURE(way.end(session));
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << "still running:\n" << session.ScreenDump();
    EXPECT_TRUE(way.expected(*status)) << *status;
    if (!way.hangsUp) {
      // Nothing about the copy shows.
      ExpectTerminalGivenBack(session, {kEarlierRow1, kEarlierRow2});
      EXPECT_EQ(session.RowText(3), way.leftBehind) << session.ScreenDump();
    }
  }

  const std::vector<std::string> copies = Entries(Folder());
  ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(copies);
  const std::regex named("recovered-[0-9]{8}-[0-9]{6}-" + std::to_string(pid) + "\\.gsm");
  EXPECT_TRUE(std::regex_match(copies[0], named)) << copies[0];
  const fs::path copy = Folder() / copies[0];
  EXPECT_EQ(fs::file_size(copy), kPictureFileBytes);
  EXPECT_EQ(ModeOf(copy), 0600u);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(LoadedBack(copy), drawn);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, WayOutE2eTest, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& way) {
                           return std::string(way.param.name);
                         });

TEST_F(RecoveryE2eTest, NoCopyOfAPictureUnchangedSinceItsStartSaveOrLoad) {
  const fs::path picture = home_ / "kept.gsm";
  {
    // Nothing drawn: not even the folder is made.
    PtySession session(AtHome());
    ASSERT_TRUE(EditorStarted(session));
    QuitWithEsc(session);
    EXPECT_FALSE(fs::exists(Folder()));
  }
  {
    PtySession session(AtHome());
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    session.Send("s");
    ASSERT_TRUE(session.WaitForText(24, 2, "Save filename: ")) << session.ScreenDump();
    session.Send(picture.string() + "\r");
    ASSERT_TRUE(session.WaitFor([&](const PtySession&) { return fs::exists(picture); }));
    ASSERT_TRUE(session.WaitForText(25, 1, "Glyphsmith v1.0")) << session.ScreenDump();
    QuitWithEsc(session);
  }
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
  {
    // A picture loaded is kept in its file too, whatever way the program ends.
    PtySession session(AtHome());
    ASSERT_TRUE(EditorStarted(session));
    session.Send("l");
    ASSERT_TRUE(session.WaitForText(24, 2, "Load filename: ")) << session.ScreenDump();
    session.Send(picture.string() + "\r");
    ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(2, 5).blink; }))
        << session.ScreenDump();
    ASSERT_TRUE(session.WaitForScreenStable());
    session.Kill(SIGTERM);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->KilledBy(SIGTERM)) << *status;
  }
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
}

// Without XDG_STATE_HOME the copy goes under the home, in folders made for the
// user alone.
TEST_F(RecoveryE2eTest, WithoutAStateHomeTheCopyGoesUnderTheHome) {
  PtyOptions options = AtHome();
  options.extraEnv = {"XDG_STATE_HOME="};
  {
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    QuitWithEsc(session);
  }
  const fs::path folder = home_ / ".local" / "state" / "glyphsmith";
  EXPECT_EQ(Entries(folder).size(), 1u);
  for (const fs::path& made : {home_ / ".local", home_ / ".local" / "state", folder}) {
    EXPECT_EQ(ModeOf(made), 0700u) << made;
  }
  EXPECT_FALSE(fs::exists(home_ / "state"));
}

// The newest twenty stay: the copy made now and the nineteen newest before it.
TEST_F(RecoveryE2eTest, TheTwentyFirstCopyRemovesTheOldest) {
  fs::create_directories(Folder());
  std::vector<std::string> earlier;
  for (int n = 0; n < 20; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "recovered-20240102-0300%02d-77.gsm", n);
    earlier.push_back(name);
    std::ofstream(Folder() / name) << "an earlier copy";
  }
  // Not a copy, whatever its name suggests: never removed.
  std::ofstream(Folder() / "recovered-notes.txt") << "mine";
  {
    PtySession session(AtHome());
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    QuitWithEsc(session);
  }
  const std::vector<std::string> left = Entries(Folder());
  ASSERT_EQ(left.size(), 21u) << ::testing::PrintToString(left);
  EXPECT_EQ(std::count(left.begin(), left.end(), earlier.front()), 0);
  for (std::size_t n = 1; n < earlier.size(); ++n)
    EXPECT_EQ(std::count(left.begin(), left.end(), earlier[n]), 1) << earlier[n];
  EXPECT_EQ(std::count(left.begin(), left.end(), "recovered-notes.txt"), 1);
  const auto made = std::find_if(left.begin(), left.end(), [&](const std::string& name) {
    return name != "recovered-notes.txt" &&
           std::find(earlier.begin(), earlier.end(), name) == earlier.end();
  });
  ASSERT_NE(made, left.end());
  EXPECT_EQ(fs::file_size(Folder() / *made), kPictureFileBytes) << *made;
}

// Where no copy can be written, none is, and the program ends as it would
// have: same status, same screen.
TEST_F(RecoveryE2eTest, NoPlaceForACopyChangesNothingAboutTheEnd) {
  constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_exec;
  struct Case {
    const char* name;
    fs::perms folderMode;
    std::vector<std::string> env;
    int signal;  // 0: Esc
  };
  const Case cases[] = {
      {"a read-only folder, Esc", kReadOnly, {}, 0},
      {"a read-only folder, SIGTERM", kReadOnly, {}, SIGTERM},
      // Like ssh, the program takes a folder others may write into for one
      // that is not its own.
      {"a folder the group may write into, Esc",
       fs::perms::owner_all | fs::perms::group_all,
       {},
       0},
      {"no home at all, Esc", fs::perms::owner_all, {"HOME=", "XDG_STATE_HOME="}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    PtyOptions options = AtHome();
    options.extraEnv = c.env;
    if (::geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(home_))
        ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(home_.c_str(), kNobody, kNobody), 0);
      options.runAsUser = kNobody;
    }
    fs::permissions(Folder(), c.folderMode);
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    if (c.signal == 0) {
      session.Send(Key::kEsc);
    } else {
      session.Kill(c.signal);
    }
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.ScreenDump();
    EXPECT_TRUE(c.signal == 0 ? status->ExitedWith(0) : status->KilledBy(c.signal)) << *status;
    ExpectTerminalGivenBack(session, {kEarlierRow1, kEarlierRow2});
    EXPECT_EQ(session.RowText(3), "") << session.ScreenDump();
    EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
    EXPECT_EQ(Entries(home_), std::vector<std::string>{"state"});
  }
}

// Under `ulimit -f 4` no picture file fits, so no copy is begun: every way
// out ends as it would without one, by its own status or signal, and leaves
// no piece of a copy behind.
TEST_F(RecoveryE2eTest, UnderAFileSizeLimitEveryWayOutKeepsItsEnd) {
  struct Case {
    const char* name;
    std::function<void(PtySession&)> end;
    std::function<bool(const ExitStatus&)> expected;
    const char* leftBehind;
  };
  const Case cases[] = {
      {"Esc", [](PtySession& s) { s.Send(Key::kEsc); },
       [](const ExitStatus& e) { return e.ExitedWith(0); }, ""},
      {"Esc on the bar of a save the limit refused",
       [](PtySession& s) {
         s.Send("s");
         ASSERT_TRUE(s.WaitForText(24, 2, "Save filename: ")) << s.ScreenDump();
         s.Send(s.home() + "/picture.gsm\r");
         ASSERT_TRUE(s.WaitForText(24, 2, "An error occured while")) << s.ScreenDump();
         s.Send(Key::kEsc);
       },
       [](const ExitStatus& e) { return e.ExitedWith(61); },
       "Glyphsmith encountered errors. Code: 61"},
      {"SIGTERM", [](PtySession& s) { s.Kill(SIGTERM); },
       [](const ExitStatus& e) { return e.KilledBy(SIGTERM); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    PtyOptions options = AtHome();
    options.limits = {{RLIMIT_FSIZE, 4 * 1024}};
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    session.Send("q");
    ASSERT_TRUE(session.WaitForText(1, 1, "\u2591")) << session.ScreenDump();
    ASSERT_NO_FATAL_FAILURE(c.end(session));
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.ScreenDump();
    EXPECT_TRUE(c.expected(*status)) << *status;
    ExpectTerminalGivenBack(session, {kEarlierRow1, kEarlierRow2});
    EXPECT_EQ(session.RowText(3), c.leftBehind) << session.ScreenDump();
    EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
  }
}

// Takes each bar away in turn until the command has run to its end; returns
// how many there were.
int TakeAwayEveryBar(PtySession& session) {
  int bars = 0;
  for (;;) {
    EXPECT_TRUE(session.WaitForScreenStable(Millis{1000}, Millis{20000}));
    if (session.Text(24, 2, 22) != "An error occured while" || bars == 100) return bars;
    ++bars;
    // The next bar may look the same as this one, so that nothing shows
    // changed; the pause lets the key be taken before the screen is judged.
    session.Send(Key::kEnter);
    session.PumpFor(Millis{200});
  }
}

// Memory running out under `ulimit -v`: a load of three 12 MB lines gets
// only part of the way, and the copy of what it left in the layers may not
// fit in memory either. Whatever the copy comes to, no piece of it is left,
// and every way out keeps its end. AddressSanitizer cannot run under such a
// limit, so this is the program built without it.
TEST_F(RecoveryE2eTest, UnderAnAddressSpaceLimitEveryWayOutKeepsItsEnd) {
  const fs::path large = home_ / "large.txt";
  {
    std::ofstream out(large, std::ios::binary);
    // Colours the editor can show (100 + colour: 7 on 1), so that every bar
    // comes from memory running out.
    for (const char code : {'A', 'k', 'e'})
      out << std::string(12'000'000, code) << "\r\n";
  }
  struct Case {
    const char* name;
    bool onTheFirstBar;
    int signal;  // 0: Esc
  };
  const Case cases[] = {
      {"Esc once the load has ended", false, 0},
      {"Esc on the load's first bar", true, 0},
      {"SIGTERM once the load has ended", false, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    PtyOptions options = AtHome();
    options.program = GLYPHSMITH_PLAIN_BINARY;
    options.limits = {{RLIMIT_AS, 40000 * 1024}};
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    session.Send("q");
    ASSERT_TRUE(session.WaitForText(1, 1, "\u2591")) << session.ScreenDump();
    session.Send("l");
    ASSERT_TRUE(session.WaitForText(24, 2, "Load filename: ")) << session.ScreenDump();
    session.Send(large.string() + "\r");
    if (c.onTheFirstBar) {
      ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while")) << session.ScreenDump();
    } else {
      ASSERT_GT(TakeAwayEveryBar(session), 0) << "the load did not run out of memory";
      ASSERT_NE(session.Text(24, 2, 22), "An error occured while") << session.ScreenDump();
    }
    if (c.signal == 0) {
      session.Send(Key::kEsc);
    } else {
      session.Kill(c.signal);
    }
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.ScreenDump();
    if (c.signal != 0) {
      EXPECT_TRUE(status->KilledBy(c.signal)) << *status;
    } else if (c.onTheFirstBar) {
      // Ends with the code the report names, whichever memory code that is.
      const std::string report = "Glyphsmith encountered errors. Code: ";
      ASSERT_TRUE(session.RowText(3).starts_with(report)) << session.ScreenDump();
      EXPECT_TRUE(status->ExitedWith(std::stoi(session.RowText(3).substr(report.size()))))
          << *status << "\n"
          << session.ScreenDump();
    } else {
      EXPECT_TRUE(status->ExitedWith(0)) << *status;
    }
    for (const std::string& name : Entries(Folder()))
      EXPECT_TRUE(name.starts_with("recovered-") && name.ends_with(".gsm")) << name;
  }
}

// The stalled file system (support/stalled_file_system.h) in a mount
// namespace of its own, held by a child process for as long as this lives;
// the program is started in that namespace through nsenter.
class StalledMount {
 public:
  explicit StalledMount(const fs::path& dir) : file_((dir / "stalled").string()) {
    fs::create_directories(dir);
    int status[2];
    int control[2];
    if (::pipe2(status, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0) {
      why_ = "no pipes";
      return;
    }
    holder_ = ::fork();
    if (holder_ == 0) {
      ::close(status[0]);
      ::close(control[1]);
      Hold(dir.string(), status[1], control[0]);
      ::_exit(0);
    }
    ::close(status[1]);
    ::close(control[0]);
    status_ = status[0];
    control_ = control[1];
    std::string said;
    char c = 0;
    while (::read(status_, &c, 1) == 1 && c != '\n')
      said += c;
    if (said != "ok") why_ = said.empty() ? "the holder said nothing" : said;
  }
  ~StalledMount() { Finish(); }
  StalledMount(const StalledMount&) = delete;
  StalledMount& operator=(const StalledMount&) = delete;

  const std::string& why() const { return why_; }
  const std::string& StalledFile() const { return file_; }
  PtyOptions In(PtyOptions options) const {
    options.program = "/usr/bin/nsenter";
    options.args = {"--mount=/proc/" + std::to_string(holder_) + "/ns/mnt", "--",
                    GLYPHSMITH_BINARY};
    return options;
  }
  // Whether a read of the file reached the daemon within `timeout`.
  bool WaitForRead(Millis timeout) const {
    pollfd ready{status_, POLLIN, 0};
    char c = 0;
    return ::poll(&ready, 1, static_cast<int>(timeout.count())) > 0 &&
           ::read(status_, &c, 1) == 1 && c == 'r';
  }
  // Ends the daemon, which fails the reads still waiting, so that the
  // program can end.
  void Finish() {
    if (control_ >= 0) ::close(control_);
    control_ = -1;
    if (holder_ > 0) ::waitpid(holder_, nullptr, 0);
    holder_ = -1;
    if (status_ >= 0) ::close(status_);
    status_ = -1;
  }

 private:
  static void Hold(const std::string& dir, int status, int control) {
    const auto say = [status](const std::string& what) {
      (void)!::write(status, what.data(), what.size());
    };
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      say("no private mount namespace here\n");
      return;
    }
    const testing::StalledFileSystem stalled(dir);
    if (!stalled.why().empty()) {
      say(stalled.why() + "\n");
      return;
    }
    say("ok\n");
    for (pollfd told{control, POLLIN, 0}; ::poll(&told, 1, 0) == 0;) {
      if (stalled.WaitForRead(Millis{100})) say("r");
    }
  }

  std::string file_;
  std::string why_;
  pid_t holder_ = -1;
  int status_ = -1;
  int control_ = -1;
};

// A load of a file whose reads are never answered (a hung FUSE daemon, a
// lost network file system): with no answer for 2 s the bar names the read,
// and Esc there ends with its code, 57. SIGTERM while the read is waited for
// ends the program there, without a bar, with its copy and by the signal.
TEST_F(RecoveryE2eTest, ALoadWhoseReadNeverReturns) {
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "SIGTERM during the wait" : "the wait given up");
    StalledMount mount(home_ / (signalled ? "signalled" : "given-up"));
    if (!mount.why().empty()) GTEST_SKIP() << mount.why();
    PtySession session(mount.In(AtHome()));
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    session.Send("l");
    ASSERT_TRUE(session.WaitForText(24, 2, "Load filename: ")) << session.ScreenDump();
    session.Send(mount.StalledFile() + "\r");
    ASSERT_TRUE(mount.WaitForRead(Millis{10000})) << session.ScreenDump();
    if (signalled) {
      session.Kill(SIGTERM);
      ASSERT_TRUE(
          session.WaitFor([](const PtySession& s) { return !s.AltScreen(); }, Millis{10000}))
          << session.ScreenDump();
      EXPECT_EQ(session.Transcript().find("reading from file"), std::string::npos)
          << "a bar came first";
    } else {
      ASSERT_TRUE(
          session.WaitForText(24, 2, "An error occured while reading from file", Millis{10000}))
          << session.ScreenDump();
      session.Send(Key::kEsc);
      ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return !s.AltScreen(); }))
          << session.ScreenDump();
      EXPECT_EQ(session.RowText(3), "Glyphsmith encountered errors. Code: 57")
          << session.ScreenDump();
    }
    // The program has given the terminal back; a thread of it may still be
    // held in the read until the daemon goes.
    mount.Finish();
    const auto status = session.WaitForExit(Millis{10000});
    ASSERT_TRUE(status) << "still running:\n" << session.ScreenDump();
    EXPECT_TRUE(signalled ? status->KilledBy(SIGTERM) : status->ExitedWith(57)) << *status;
    const std::vector<std::string> copies = Entries(Folder());
    ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(copies);
    EXPECT_EQ(fs::file_size(Folder() / copies[0]), kPictureFileBytes);
    fs::remove(Folder() / copies[0]);
  }
}

// A crash is not an end the program acts on: no copy, whatever was drawn.
TEST_F(RecoveryE2eTest, ACrashLeavesNoCopy) {
  for (const int sig : {SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(::strsignal(sig));
    PtySession session(AtHome());
    ASSERT_TRUE(EditorStarted(session));
    ASSERT_NO_FATAL_FAILURE(DrawAPicture(session));
    session.Kill(sig);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.ScreenDump();
    EXPECT_FALSE(status->ExitedWith(0)) << *status;
    EXPECT_FALSE(session.AltScreen());
    EXPECT_FALSE(fs::exists(Folder()));
  }
}

}  // namespace
}  // namespace glyphsmith::e2e
