// The command as a whole, on real files, each test in a fresh directory under
// /tmp.

#include "convert/convert_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/picture_cells.h"
#include "convert/picture_fixture.h"
#include "convert/png_pixels.h"
#include "convert/terminal_text.h"

namespace glyphsmith::convert {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::string_view kToday = "20240229";

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

Result Convert(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  Result result;
  result.status = RunConvert(args, out, err, kToday);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ConvertCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "glyphsmith-convert-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The names in the directory, so that a leftover temporary file shows.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string SavePicture(const std::string& name, const PictureCells& cells) const {
    Put(Path(name), PictureFileBytes(LayersFromCells(cells)));
    return Path(name);
  }

  fs::path dir_;
};

TEST_F(ConvertCommandTest, HelpForTheCommandAndEachSubcommand) {
  const Result overview = Convert({"--help"});
  EXPECT_EQ(overview.status, kStatusDone);
  EXPECT_EQ(overview.err, "");
  for (const std::string command : {"show", "to-ans", "from-ans", "to-png"}) {
    EXPECT_NE(overview.out.find("\n  " + command + " "), std::string::npos) << command;
    const Result help = Convert({command, "--help"});
    EXPECT_EQ(help.status, kStatusDone) << command;
    EXPECT_TRUE(help.out.starts_with("Usage: glyphsmith-convert " + command + " ")) << help.out;
  }
  EXPECT_TRUE(
      std::regex_match(Convert({"--version"}).out, std::regex("glyphsmith-convert [0-9.]+\n")));
}

TEST_F(ConvertCommandTest, WrongCommandLines) {
  const std::string picture = SavePicture("p.gsp", BlankPicture());
  const std::string out = Path("out");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "glyphsmith-convert: no command given\n"},
           {{"paint"}, "glyphsmith-convert: unknown command 'paint'\n"},
           {{"show"}, "glyphsmith-convert: show: show takes one file, not 0\n"},
           {{"to-ans", picture}, "glyphsmith-convert: to-ans: to-ans takes two files, not 1\n"},
           {{"show", "--colour", picture}, "glyphsmith-convert: show: unknown option --colour\n"},
           {{"show", "--no-color=yes", picture}, "show: --no-color takes no value\n"},
           {{"to-png", picture, out, "--scale"}, "to-png: --scale needs a value\n"},
           {{"to-png", "--scale", "0", picture, out},
            "--scale: '0' is not a whole number from 1 to 8\n"},
           {{"to-png", "--scale=9", picture, out}, "--scale: '9' is not a whole number"},
           {{"to-png", "--scale", "2x", picture, out}, "--scale: '2x' is not"},
           {{"to-ans", "--title", std::string(36, 't'), picture, out},
            "--title: 36 characters; the SAUCE field holds 35\n"},
           {{"to-ans", "--group", "\u20ac", picture, out},
            "--group: the text must be UTF-8 with a code page 437 form"},
           {{"to-ans", "--author", "\xff", picture, out}, "--author: the text must be UTF-8"},
       }) {
    const Result result = Convert(c.args);
    std::string what;
    for (const std::string& arg : c.args)
      what += arg + " ";
    EXPECT_EQ(result.status, kStatusUsage) << what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
    EXPECT_NE(result.err.find("\nTry 'glyphsmith-convert"), std::string::npos) << what;
    EXPECT_EQ(result.out, "") << what;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp"}));
}

TEST_F(ConvertCommandTest, InputsThatCannotBeRead) {
  const std::string missing = Path("missing.gsp");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("sub"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"show", missing}, missing + ": No such file or directory\n"},
           {{"to-ans", missing, Path("o.ans")}, missing + ": No such file or directory\n"},
           {{"to-png", missing, Path("o.png")}, missing + ": No such file or directory\n"},
           {{"from-ans", missing, Path("o.gsp")}, missing + ": No such file or directory\n"},
           // A picture is read as by the editor: never from a pipe, which could wait.
           {{"show", Path("fifo")}, Path("fifo") + ": not a regular file\n"},
           {{"to-png", Path("sub"), Path("o.png")}, Path("sub") + ": not a regular file\n"},
           {{"from-ans", Path("sub"), Path("o.gsp")}, Path("sub") + ": Is a directory\n"},
       }) {
    const Result result = Convert(c.args);
    EXPECT_EQ(result.status, kStatusFailed) << c.args[1];
    EXPECT_EQ(result.err, "glyphsmith-convert: " + c.message);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"fifo", "sub"}));
}

TEST_F(ConvertCommandTest, OutputsThatCannotBeWrittenLeaveNothingBehind) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  Put(Path("art.ans"), "\x1b[31mA");
  fs::create_directory(Path("taken"));
  Put(Path("taken/inside"), "kept");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"to-ans", picture, Path("taken")}, Path("taken") + ": Is a directory\n"},
           {{"from-ans", Path("art.ans"), Path("taken")}, Path("taken") + ": Is a directory\n"},
           {{"to-png", picture, Path("nowhere/p.png")},
            Path("nowhere/p.png") + ": No such file or directory\n"},
           {{"to-ans", picture, Path("p.gsp/x.ans")}, Path("p.gsp/x.ans") + ": Not a directory\n"},
       }) {
    const Result result = Convert(c.args);
    EXPECT_EQ(result.status, kStatusFailed) << c.args.back();
    EXPECT_EQ(result.err, "glyphsmith-convert: " + c.message);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "art.ans", "taken"}));
  EXPECT_EQ(Slurp(Path("taken/inside")), "kept");
}

// A write that fails part way (here the file size limit) leaves the old file
// as it was and no partial one. Run in a child, as the limit is the process's.
TEST_F(ConvertCommandTest, AWriteThatFailsKeepsTheOldFile) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  Put(Path("old.png"), "old");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunConvert({"to-png", picture, Path("old.png")}, out, err, kToday);
    const bool reported =
        err.str() == "glyphsmith-convert: " + Path("old.png") + ": File too large\n";
    ::_exit(reported ? status : 101);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(pid, &wait, 0), pid);
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), kStatusFailed);
  EXPECT_EQ(Slurp(Path("old.png")), "old");
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "old.png"}));
}

TEST_F(ConvertCommandTest, ToAnsAndBackGiveTheSamePictureFile) {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); i += 7) {
    cells[i] = {static_cast<std::uint8_t>(0x80 + i % 100), static_cast<std::uint8_t>(i * 13)};
  }
  cells[CellOffset(24, 80)] = {'*', 0xFC};  // blinking bright red on white
  const std::string picture = SavePicture("p.gsp", cells);

  const Result toAns =
      Convert({"to-ans", "--title", "Caf\u00e9", "--author=me", picture, Path("p.ans")});
  EXPECT_EQ(toAns.status, kStatusDone) << toAns.err;
  EXPECT_EQ(toAns.err, "");
  const std::string ans = Slurp(Path("p.ans"));
  ASSERT_GT(ans.size(), 128u);
  const std::string sauce = ans.substr(ans.size() - 128);
  EXPECT_EQ(sauce.substr(0, 7 + 35 + 20),
            "SAUCE00Caf\x82" + std::string(31, ' ') + "me" + std::string(18, ' '));
  EXPECT_EQ(sauce.substr(82, 8), kToday);

  const Result fromAns = Convert({"from-ans", Path("p.ans"), Path("back.gsp")});
  EXPECT_EQ(fromAns.status, kStatusDone) << fromAns.err;
  EXPECT_EQ(fromAns.err, "");
  EXPECT_TRUE(Slurp(Path("back.gsp")) == Slurp(picture));
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "p.ans", "back.gsp"}));
}

TEST_F(ConvertCommandTest, ShowAndToPng) {
  const PictureCells cells = PictureWith({{1, 1, 0x01, 0x9C}, {2, 80, 'x', 0x07}});
  const std::string picture = SavePicture("p.gsp", cells);

  const Result shown = Convert({"show", picture});
  EXPECT_EQ(shown.status, kStatusDone);
  EXPECT_EQ(shown.out, TerminalText(cells, TextColours::kSgr));
  EXPECT_EQ(Convert({"show", "--no-color", picture}).out, TerminalText(cells, TextColours::kNone));

  const Result png = Convert({"to-png", "--9px", "--scale", "2", picture, Path("p.png")});
  EXPECT_EQ(png.status, kStatusDone) << png.err;
  EXPECT_EQ(PngHeaderSize(Slurp(Path("p.png"))), (PngSize{1440, 768}));
}

TEST_F(ConvertCommandTest, WarningsNameWhatWasLost) {
  // Three short lines: two cells of glyphs and foregrounds, no backgrounds.
  Put(Path("short.gsp"),
      "AB\r\n\xc8"
      "e\r\n");
  const Result shown = Convert({"show", "--no-color", Path("short.gsp")});
  EXPECT_EQ(shown.status, kStatusDone);
  EXPECT_TRUE(shown.out.starts_with("AB" + std::string(78, ' ') + "\n" + std::string(80, ' ')));
  const std::string file = Path("short.gsp");
  EXPECT_EQ(shown.err,
            "glyphsmith-convert: warning: " + file +
                ": the glyph layer holds 2 of 1920 cells; the cells from (1,3) on are shown blank\n"
                "glyphsmith-convert: warning: " +
                file +
                ": the foreground layer holds 2 of 1920 cells; the cells from (1,3) on are shown "
                "in colour 7\n"
                "glyphsmith-convert: warning: " +
                file +
                ": the file has no background layer; every cell is shown on colour 0\n"
                "glyphsmith-convert: warning: " +
                file +
                ": 1 foreground and 0 background colour codes out of range, the first at (1,1); "
                "shown as the screen takes them: foreground modulo 16, blinking from 16 on, "
                "background modulo 8\n");

  const std::string control =
      SavePicture("control.gsp", PictureWith({{1, 2, 27, 7}, {3, 4, 10, 7}}));
  const Result toAns = Convert({"to-ans", control, Path("c.ans")});
  EXPECT_EQ(toAns.status, kStatusDone);
  EXPECT_EQ(toAns.err, "glyphsmith-convert: warning: " + control +
                           ": glyphs that ANSI viewers take as controls are written as blanks at "
                           "(1,2) (3,4)\n");

  Put(Path("tall.ans"), "\x1b[26;1HX");
  const Result fromAns = Convert({"from-ans", Path("tall.ans"), Path("tall.gsp")});
  EXPECT_EQ(fromAns.status, kStatusDone);
  EXPECT_EQ(fromAns.err, "glyphsmith-convert: warning: " + Path("tall.ans") +
                             ": the art is taller than 24 rows: row 26 cut\n");
  EXPECT_EQ(Slurp(Path("tall.gsp")).size(), 5766u);
}

}  // namespace
}  // namespace glyphsmith::convert
