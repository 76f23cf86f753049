// The file commands as a user meets them on a real terminal: the filename
// prompt edited with the keys a terminal sends, cancelling, Ctrl+C at the
// prompt, a picture saved and loaded again in a later run, and the error bar
// of a load that fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"
#include "support/file_contents.h"

namespace glyphsmith::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierRow1 = "$ earlier output of the shell";
constexpr const char* kEarlierRow2 = "$ glyphsmith";

// A fresh directory for the program to work in, removed afterwards.
class FilesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glyphsmith-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  PtyOptions InDir() const {
    PtyOptions options;
    options.workDir = dir_.string();
    options.earlierContent = std::string(kEarlierRow1) + "\r\n" + kEarlierRow2 + "\r\n";
    return options;
  }
  std::string FileText(const std::string& name) const { return testing::FileContents(dir_ / name); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  // Waits for `name` to hold `size` bytes. The file commands replace a file
  // only at their close, so a file of the right size is complete.
  bool WaitForFile(PtySession& session, const std::string& name, std::size_t size) const {
    const fs::path path = dir_ / name;
    return session.WaitFor([&](const PtySession&) {
      std::error_code error;
      return fs::file_size(path, error) == size && !error;
    });
  }

  fs::path dir_;
};

TEST_F(FilesE2eTest, ThePromptEditsWithTheKeysTheTerminalSends) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.Send("r");
  session.Send("s");
  ASSERT_TRUE(session.WaitForText(24, 2, "Save filename: ")) << session.ScreenDump();
  // "abc def", Home, Ins, "X" -> "Xabc def"; End, Ctrl+Left to "def", Ctrl+End ->
  // "Xabc "; Del at the end does nothing; Backspace -> "Xabc"; Left, Left,
  // Del -> "Xac".
  session.SendKeys({"abc def", Key::kHome, Key::kInsert, "X", Key::kEnd,
                    Key::With(Key::kCtrl, Key::kLeft), Key::With(Key::kCtrl, Key::kEnd),
                    Key::kDelete, Key::kBackspace, Key::kLeft, Key::kLeft, Key::kDelete});
  ASSERT_TRUE(session.WaitForText(24, 2, "Save filename: Xac ")) << session.ScreenDump();
  EXPECT_EQ(session.CursorPos(), (ScreenPos{24, 19}));
  session.Send(Key::kEnter);
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Text(24, 2, 4) == "    "; }))
      << session.ScreenDump();
  EXPECT_EQ(FileText("Xac").size(), 5766u);
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 2}));
  EXPECT_TRUE(session.CursorVisible());
  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

TEST_F(FilesE2eTest, AnEmptyNameCancelsAndTheScreenComesBack) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"q", "w", Key::kDown});
  ASSERT_TRUE(session.WaitForScreenStable());
  const std::string before = session.Snapshot();
  session.Send("x");
  ASSERT_TRUE(session.WaitForText(24, 2, "Export filename: ")) << session.ScreenDump();
  session.SendKeys({"name", Key::kEsc, Key::kEnter});
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == before; }))
      << session.ScreenDump();
  EXPECT_TRUE(fs::is_empty(dir_)) << "no file was touched";
}

TEST_F(FilesE2eTest, CtrlCAtThePromptEndsTheProgramAndGivesTheTerminalBack) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"r", "l", "ab"});
  ASSERT_TRUE(session.WaitForText(24, 2, "Load filename: ab")) << session.ScreenDump();
  session.Send("\x03");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
  ExpectTerminalGivenBack(session, {kEarlierRow1, kEarlierRow2});
  EXPECT_EQ(session.RowText(3), "") << "the picture is not left on the normal screen";
}

// Enter alone at each prompt: the directory is as it was, names, contents
// and modification times, and nothing was created.
TEST_F(FilesE2eTest, ACancelledCommandTouchesNoFile) {
  WriteFile("pic", "kept as it is\r\n");
  const auto listing = [this] {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      entries.push_back(entry.path().filename().string() + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec));
    }
    return entries;
  };
  const std::vector<std::string> before = listing();
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.Send("q");
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(1, 1).glyph != " "; }));
  const std::string screen = session.Snapshot();
  for (const auto& [key, prompt] : {std::pair{"s", "Save filename: "},
                                    {"l", "Load filename: "},
                                    {"x", "Export filename: "},
                                    {"i", "Import filename: "}}) {
    SCOPED_TRACE(key);
    session.Send(key);
    ASSERT_TRUE(session.WaitForText(24, 2, prompt)) << session.ScreenDump();
    session.Send(Key::kEnter);
    ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == screen; }))
        << session.ScreenDump();
  }
  QuitWithEsc(session);
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(FileText("pic"), "kept as it is\r\n");
}

// The glyphs of the picture rows as the user sees them, one text a row.
std::vector<std::string> PictureRows(const PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 24; ++row)
    rows.push_back(session.Text(row, 1, 80));
  return rows;
}

// A drawn picture exported to a real file and imported back shows the same
// glyphs, now all in 7 on 0 but the last cell, which the import leaves blank;
// exported again it gives the same bytes.
TEST_F(FilesE2eTest, AnExportedPictureImportsBack) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys(
      {"r", "q", "w", "e", Key::kDown, "a", "z", Key::kDown, "t", "Hi there!", Key::kEnter});
  session.SendKeys({Key::kF2, Key::kRight, Key::kEnter, "c", "r"});
  ASSERT_TRUE(session.WaitForText(3, 7, "Hi there!")) << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());
  std::vector<std::string> drawn = PictureRows(session);
  ASSERT_NE(drawn[0].substr(0, 4), "    ");

  session.SendKeys({"x", "one.txt", Key::kEnter});
  ASSERT_TRUE(WaitForFile(session, "one.txt", 1920)) << session.ScreenDump();
  session.SendKeys({"i", "one.txt", Key::kEnter});
  drawn[23] = drawn[23].substr(0, 79) + " ";
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) {
    return PictureRows(s) == drawn && s.Cell(1, 1).fg == 7;
  })) << session.ScreenDump();
  int otherColours = 0;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell cell = session.Cell(row, col);
      if (cell.bg != 0 || (cell.glyph != " " && cell.fg != 7)) ++otherColours;
    }
  }
  EXPECT_EQ(otherColours, 0) << session.ScreenDump();
  session.SendKeys({"x", "two.txt", Key::kEnter});
  ASSERT_TRUE(WaitForFile(session, "two.txt", 1920)) << session.ScreenDump();
  const std::string one = FileText("one.txt");
  const std::string two = FileText("two.txt");
  EXPECT_EQ(two.substr(0, 1919), one.substr(0, 1919));
  EXPECT_EQ(two[1919], ' ');
  QuitWithEsc(session);
}

// A picture made elsewhere may hold line feeds and other control codes in
// any cell. Its export is 1920 bytes, which the import lays out as they stand,
// so cells 1-1919 come back whatever those codes do on screen.
TEST_F(FilesE2eTest, AnExportWithControlCodesInItsCellsImportsBackCellForCell) {
  std::string glyphs(1920, '.');
  glyphs.replace(0, 12, "\nab\t\ncd\r\rx\n\x0b");
  glyphs.replace(85, 5, "\t\n\n\x1d\n");
  glyphs.replace(1000, 3, "\r.\n");
  glyphs.replace(1918, 2, "\n\n");
  WriteFile("odd",
            glyphs + "\r\n" + std::string(1920, 'k') + "\r\n" + std::string(1920, 'd') + "\r\n");
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"l", "odd", Key::kEnter});
  session.SendKeys({"x", "one.txt", Key::kEnter});
  ASSERT_TRUE(WaitForFile(session, "one.txt", 1920)) << session.ScreenDump();
  ASSERT_EQ(FileText("one.txt"), glyphs) << "the picture loaded by position";
  session.SendKeys({"i", "one.txt", Key::kEnter});
  session.SendKeys({"x", "two.txt", Key::kEnter});
  ASSERT_TRUE(WaitForFile(session, "two.txt", 1920)) << session.ScreenDump();
  std::string want = glyphs;
  want[1919] = ' ';
  EXPECT_EQ(FileText("two.txt"), want);
  QuitWithEsc(session);
}

// A Unix text file: each line feed ends its row. The tab is one cell but
// moves the layout's cursor to column 9, so the canvas rows after it start 7
// cells early; drawn, the picture runs 7 cells past the last one and scrolls
// by a row.
TEST_F(FilesE2eTest, AUnixTextFileWithATabImports) {
  WriteFile("notes.txt", "ab\n\tcd\nef\n");
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"i", "notes.txt", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(1, 1, "        cd ")) << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), "ef");
  EXPECT_EQ(session.RowText(3), "");
  session.SendKeys({"x", "back.txt", Key::kEnter});
  ASSERT_TRUE(WaitForFile(session, "back.txt", 1920)) << session.ScreenDump();
  std::string canvas(1920, ' ');
  canvas.replace(0, 2, "ab");
  canvas[79] = '\n';
  canvas.replace(80, 3, "\tcd");
  canvas[152] = '\n';
  canvas.replace(153, 2, "ef");
  canvas[232] = '\n';
  EXPECT_EQ(FileText("back.txt"), canvas);
  EXPECT_EQ(FileText("notes.txt"), "ab\n\tcd\nef\n") << "the source is not changed";
  QuitWithEsc(session);
}

// The picture area as the user sees it. Blank cells show only their
// background, so their foreground is left out.
std::vector<ScreenCell> PictureCells(const PtySession& session) {
  std::vector<ScreenCell> cells;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ScreenCell cell = session.Cell(row, col);
      if (cell.glyph == " ") cell.fg = -2;
      cells.push_back(cell);
    }
  }
  return cells;
}

// Draw, save, quit; start again, load: the picture is cell for cell the same.
TEST_F(FilesE2eTest, APictureSavedInOneRunLoadsBackInTheNext) {
  std::vector<ScreenCell> drawn;
  {
    PtySession session(InDir());
    ASSERT_TRUE(EditorStarted(session));
    session.SendKeys(
        {"r", "q", Key::kDown, "a", "z", Key::kDown, "b", "t", "Hi there", Key::kEnter});
    session.SendKeys({Key::kF2, Key::kRight, Key::kRight, Key::kEnter, Key::kDown, "e", "w"});
    ASSERT_TRUE(session.WaitForText(3, 5, "Hi there")) << session.ScreenDump();
    ASSERT_TRUE(session.WaitForScreenStable());
    const std::string before = session.Snapshot();
    drawn = PictureCells(session);
    session.SendKeys({"s", "pic", Key::kEnter});
    ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == before; }))
        << session.ScreenDump();
    session.Send(Key::kEsc);
    ASSERT_TRUE(session.WaitForExit());
  }
  ASSERT_EQ(FileText("pic").size(), 5766u);
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"l", "pic", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(3, 5, "Hi there")) << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());
  const std::vector<ScreenCell> loaded = PictureCells(session);
  ASSERT_EQ(loaded.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i / 80 + 1) + "," + std::to_string(i % 80 + 1));
    EXPECT_EQ(loaded[i].glyph, drawn[i].glyph);
    EXPECT_EQ(loaded[i].fg, drawn[i].fg);
    EXPECT_EQ(loaded[i].bg, drawn[i].bg);
    EXPECT_EQ(loaded[i].blink, drawn[i].blink);
  }
}

// A load of a name that does not exist: four bars, one key each; then a save
// into a missing directory, and Esc on its first bar quits with the code.
TEST_F(FilesE2eTest, ErrorBarsOfARealFailureAndEscQuittingWithTheCode) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"r", "l", "missing", Key::kEnter});
  const std::string opening = "An error occured while opening file. Any key returns, Esc exits.";
  ASSERT_TRUE(session.WaitForText(24, 2, opening)) << session.ScreenDump();
  EXPECT_EQ(session.Cell(23, 1).glyph, "\u2554");
  EXPECT_EQ(session.Cell(24, 2).fg, 7);
  session.Send("a");
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while reading from file."))
      << session.ScreenDump();
  session.SendKeys({Key::kEnter, Key::kRight, "k"});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Text(24, 2, 8) == "        "; }))
      << session.ScreenDump();
  EXPECT_EQ(session.Cell(1, 1).glyph, "\u2588") << "the old picture is drawn again";

  session.SendKeys({"s", "no/such/dir/pic", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while creating file."))
      << session.ScreenDump();
  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(76)) << *status;
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.ModesAsFound());
  EXPECT_EQ(session.RowText(1), kEarlierRow1) << session.ScreenDump();
  EXPECT_EQ(session.RowText(3), "Glyphsmith encountered errors. Code: 76");
  EXPECT_EQ(session.CursorPos(), (ScreenPos{5, 1})) << "after the empty line";
}

// A link another user planted in a sticky folder that everyone may write to,
// where the kernel follows it for nobody but that user
// (fs.protected_symlinks): a save through it is refused as the shell's `>`
// is, with the bars of a refused open, and the file it names stays byte for
// byte.
TEST_F(FilesE2eTest, ASaveThroughALinkTheKernelWillNotFollowEndsInABar) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root to be made";
  std::ifstream knob("/proc/sys/fs/protected_symlinks");
  int on = 0;
  if (!(knob >> on) || on < 1) GTEST_SKIP() << "fs.protected_symlinks is off here";
  fs::create_directory(dir_ / "shared");
  ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 01777), 0);
  const std::string old = "root's own file\n";
  WriteFile("mine", old);
  fs::create_symlink(dir_ / "mine", dir_ / "shared" / "planted");
  ASSERT_EQ(::lchown((dir_ / "shared" / "planted").c_str(), 65534, 65534), 0);

  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  const std::string screen = session.Snapshot();
  session.SendKeys({"s", "shared/planted", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while creating file."))
      << session.ScreenDump();
  session.Send(Key::kEnter);
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while writing to file."))
      << session.ScreenDump();
  session.SendKeys({Key::kEnter, Key::kEnter, Key::kEnter});
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == screen; }))
      << session.ScreenDump();
  QuitWithEsc(session);
  EXPECT_EQ(FileText("mine"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
      << "a file was left beside the one named";
}

// The descriptors the program holds, by number.
std::vector<int> HeldDescriptors(pid_t pid) {
  std::vector<int> held;
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    held.push_back(std::stoi(entry.path().filename().string()));
  }
  return held;
}

// Every descriptor the program holds, named as a file: its terminal, its wake
// pipe and whatever else it keeps. A save through /dev/fd/N and an export
// through /proc/self/fd/N each end in the bars of a refused open, and
// afterwards the program sleeps in its wait for a key and answers the next.
TEST_F(FilesE2eTest, TheProgramsOwnDescriptorsAreRefusedAsFiles) {
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  const std::vector<int> held = HeldDescriptors(session.pid());
  ASSERT_GE(held.size(), 5u) << "the terminal on 0 to 2 and the two ends of the wake pipe";
  const std::string screen = session.Snapshot();
  struct Command {
    const char* key;
    const char* folder;
    int writes;
  };
  for (const int fd : held) {
    for (const Command& command :
         {Command{"s", "/dev/fd/", 3}, Command{"x", "/proc/self/fd/", 1}}) {
      const std::string name = command.folder + std::to_string(fd);
      SCOPED_TRACE(std::string(command.key) + " " + name);
      session.SendKeys({command.key, name, Key::kEnter});
      ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while creating file."))
          << session.ScreenDump();
      session.Send(Key::kEnter);
      ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while writing to file."))
          << session.ScreenDump();
      for (int i = 0; i < command.writes; ++i)
        session.Send(Key::kEnter);
      ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == screen; }))
          << session.ScreenDump();
    }
  }
  // A program spinning on a wake that never clears is always running or
  // waiting for a processor, however loaded the machine.
  int asleep = 0;
  EXPECT_TRUE(session.WaitFor([&](const PtySession& s) {
    asleep = ProcessState(s.pid()) == 'S' ? asleep + 1 : 0;
    return asleep >= 25;
  })) << "the program does not sleep, state "
      << ProcessState(session.pid());
  session.Send("r");
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(1, 1).glyph == "\u2588"; }))
      << session.ScreenDump();
  QuitWithEsc(session);
}

// A picture file with a colour no screen has: its cell brings one bar as it
// is drawn, and picking that colour with "g" brings another; the program goes
// on with the pen at 7 on 0.
TEST_F(FilesE2eTest, AColourPickOnAMalformedCellDoesNotStopTheProgram) {
  std::string fore(1920, 'k');
  fore[0] = static_cast<char>(250);
  {
    std::ofstream out(dir_ / "odd", std::ios::binary);
    out << std::string(1920, 'x') << "\r\n" << fore << "\r\n" << std::string(1920, 'd') << "\r\n";
  }
  PtySession session(InDir());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"l", "odd", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while drawing image from memory."))
      << session.ScreenDump();
  session.Send("a");
  ASSERT_TRUE(session.WaitForText(24, 1, std::string(80, 'x'))) << session.ScreenDump();
  session.Send("g");
  ASSERT_TRUE(session.WaitForText(24, 2, "An error occured while checking key input."))
      << session.ScreenDump();
  session.Send(Key::kEnter);
  ASSERT_TRUE(session.WaitForText(24, 1, std::string(80, 'x'))) << session.ScreenDump();
  session.Send("r");
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(1, 1).glyph == "\u2588"; }))
      << session.ScreenDump();
  EXPECT_EQ(session.Cell(1, 1).fg, 7);
  EXPECT_EQ(session.Cell(1, 1).bg, 0);
  EXPECT_TRUE(session.Running());
}

// The system calls a program made, as strace wrote them with -o: one line a
// call, "PID name(arguments) = result".
class SystemCallTrace {
 public:
  // What strace is told to trace for the checks below.
  static constexpr const char* kCalls =
      "trace=openat,open,creat,fsync,fdatasync,close,rename,renameat,renameat2";
  static bool Usable() {
    return std::system("/usr/bin/strace -o /dev/null true >/dev/null 2>&1") == 0;
  }

  explicit SystemCallTrace(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      calls_.push_back(line);
      text_ += line + "\n";
    }
  }
  const std::string& text() const { return text_; }

  // The file named `quotedTarget` was replaced by a new file that was
  // flushed and closed before it was renamed over the old one; the line of
  // that rename, for the checks that follow it.
  std::size_t ExpectReplacedWhole(const std::string& quotedTarget) const {
    const std::size_t renamed = Find(0, "rename", ", " + quotedTarget + ")");
    EXPECT_LT(renamed, calls_.size()) << "no rename to " << quotedTarget << "\n" << text_;
    if (renamed >= calls_.size()) return renamed;
    const std::string& line = calls_[renamed];
    const std::size_t from = line.find('"');
    const std::string replacement = line.substr(from, line.find('"', from + 1) - from + 1);
    std::size_t opened = calls_.size();
    for (std::size_t i = 0; i < renamed; ++i) {
      if (calls_[i].find(" open") != std::string::npos &&
          calls_[i].find(replacement) != std::string::npos) {
        opened = i;
      }
    }
    EXPECT_LT(opened, renamed) << "no open of " << replacement << "\n" << text_;
    if (opened >= renamed) return renamed;
    const std::string fd = "(" + Result(opened) + ")";
    const std::size_t closed = Find(opened, "close", fd);
    EXPECT_LT(Find(opened, "fsync", fd), closed) << "not flushed before its close\n" << text_;
    EXPECT_LT(closed, renamed) << "renamed before its close\n" << text_;
    return renamed;
  }

  // The file opened as `quotedName` at or after line `from` was flushed
  // before its close.
  void ExpectFlushedBeforeClose(std::size_t from, const std::string& quotedName) const {
    const std::size_t opened = Find(from, "openat", quotedName);
    ASSERT_LT(opened, calls_.size()) << "no open of " << quotedName << "\n" << text_;
    const std::string fd = "(" + Result(opened) + ")";
    EXPECT_LT(Find(opened, "fsync", fd), Find(opened, "close", fd)) << text_;
  }

 private:
  // The first line at or after `from` that calls `call` with `part` in it.
  std::size_t Find(std::size_t from, const std::string& call, const std::string& part) const {
    for (std::size_t i = from; i < calls_.size(); ++i) {
      const std::size_t at = calls_[i].find(" " + call + "(");
      if (at != std::string::npos && calls_[i].find(part, at) != std::string::npos) return i;
    }
    return calls_.size();
  }
  std::string Result(std::size_t line) const {
    const std::size_t at = calls_[line].rfind(" = ");
    return at == std::string::npos ? std::string() : calls_[line].substr(at + 3);
  }

  std::vector<std::string> calls_;
  std::string text_;
};

// A save reaches the disk before it counts as done: the file is flushed while
// still open, and a replacement is flushed and closed before it takes the
// picture's name, so that a crash leaves either the old picture or the whole
// new one under it. Read from the system calls the program really makes, as
// the host calls' seam alone cannot show that the flush is a real one.
TEST_F(FilesE2eTest, ASaveIsFlushedBeforeItsCloseAndItsRename) {
  if (!SystemCallTrace::Usable()) GTEST_SKIP() << "strace cannot trace a program here";
  // "twice" has a second name, so a save to it is written in place.
  WriteFile("pic", "old");
  WriteFile("twice", "the old picture");
  fs::create_hard_link(dir_ / "twice", dir_ / "other name");
  const fs::path log = dir_ / "trace";
  PtyOptions options = InDir();
  options.program = "/usr/bin/strace";
  options.args = {
      "-f", "-qq", "-o", log.string(), "-e", SystemCallTrace::kCalls, GLYPHSMITH_BINARY};
  // LeakSanitizer cannot run under a tracer.
  options.extraEnv = {"ASAN_OPTIONS=detect_leaks=0"};
  {
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    session.SendKeys({"r", "s", "pic", Key::kEnter});
    ASSERT_TRUE(WaitForFile(session, "pic", 5766)) << session.ScreenDump();
    session.SendKeys({"s", "twice", Key::kEnter});
    ASSERT_TRUE(WaitForFile(session, "twice", 5766)) << session.ScreenDump();
    session.Send(Key::kEsc);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ExitedWith(0)) << *status;
  }
  const SystemCallTrace trace(log);
  const std::size_t renamed = trace.ExpectReplacedWhole("\"pic\"");
  trace.ExpectFlushedBeforeClose(renamed, "\"twice\"");
}

// The converter's outputs likewise: a new one and one replaced.
TEST_F(FilesE2eTest, AConvertersOutputIsFlushedBeforeItsCloseAndItsRename) {
  if (!SystemCallTrace::Usable()) GTEST_SKIP() << "strace cannot trace a program here";
  WriteFile("in.ans", "\x1b[1;33mHi\r\n");
  WriteFile("old.gsm", "old");
  for (const char* out : {"new.gsm", "old.gsm"}) {
    SCOPED_TRACE(out);
    const fs::path log = dir_ / "trace";
    // LeakSanitizer cannot run under a tracer.
    const std::string command =
        "cd '" + dir_.string() +
        "' && ASAN_OPTIONS=detect_leaks=0 /usr/bin/strace -f -qq -o trace -e " +
        SystemCallTrace::kCalls + " " + GLYPHSMITH_CONVERT_BINARY + " from-ans in.ans " + out +
        " </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(FileText(out).size(), 5766u);
    SystemCallTrace(log).ExpectReplacedWhole("\"" + std::string(out) + "\"");
  }
}

}  // namespace
}  // namespace glyphsmith::e2e
