// The command as a whole, on real files, each test in a fresh directory under
// /tmp.

#include "convert/convert_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "art/ansi_reader.h"
#include "art/picture_cells.h"
#include "art/picture_fixture.h"
#include "art/sauce_record.h"
#include "art/terminal_text.h"
#include "convert/convert_child.h"
#include "convert/png_pixels.h"
#include "convert/scratch_folder.h"
#include "files/picture_file.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using Result = ConvertResult;

// Adds one helper to the scratch folder fixture, so that a test can start from a picture file the
// converter did not write itself.
class ConvertCommandTest : public ScratchFolderTest {
 protected:
  // Turns the cells into layers and those into file bytes with the picture library, then returns
  // the full path, ready to stand as an operand on a command line. Bytes read back from that path
  // serve as the expected result of conversions into a picture.
  std::string SavePicture(const std::string& name, const PictureCells& cells) const {
    Put(Path(name), PictureFileBytes(LayersFromCells(cells)));
    return Path(name);
  }
};

// Checks the help texts against each other and for fixed openings instead of comparing them whole,
// so wording can change freely while each subcommand keeps its summary line, its example and its
// own help.
TEST_F(ConvertCommandTest, HelpForTheCommandAndEachSubcommand) {
  const Result overview = Convert({"--help"});
  ASSERT_EQ(overview.status, kStatusDone);
  EXPECT_EQ(overview.err, "");
  EXPECT_EQ(Convert({"-h"}).out, overview.out);
  // The loop variable is a std::string, not the literal's pointer, because the searches below join
  // it with +. The space after the name makes it match as a whole word, and the leading line break
  // and two blanks tie it to the start of an indented line.
  for (const std::string command : {"show", "to-ans", "from-ans", "to-png", "to-bin", "from-bin",
                                    "to-xbin", "from-xbin", "to-html", "info"}) {
    EXPECT_NE(overview.out.find("\n  " + command + " "), std::string::npos) << command;
    EXPECT_NE(overview.out.find("\n  glyphsmith-convert " + command + " "), std::string::npos)
        << "no example of " << command;
    const Result help = Convert({command, "--help"});
    EXPECT_EQ(help.status, kStatusDone) << command;
    EXPECT_TRUE(help.out.starts_with("Usage: glyphsmith-convert " + command + " ")) << help.out;
    EXPECT_EQ(Convert({command, "-h"}).out, help.out) << command;
    EXPECT_NE(help.out.find("\n  -h, --help "), std::string::npos) << command;
  }
  // IN OUT has a help of its own, also after its operands.
  const Result anyToAny = Convert({"--help-convert"});
  EXPECT_TRUE(anyToAny.out.starts_with("Usage: glyphsmith-convert [OPTION]... IN OUT\n"));
  EXPECT_NE(anyToAny.out.find("\n  --rows F-L "), std::string::npos);
  // Neither operand is created by this test, so the help has to come before any attempt to open
  // them. The output is cut to the length of the other help, which means that only the front is
  // compared and text after it would pass.
  EXPECT_EQ(Convert({"a.ans", "b.png", "--help"}).out.substr(0, anyToAny.out.size()), anyToAny.out);
  for (const std::string version : {"--version", "-V"}) {
    // regex_match has to cover the whole output: the name, digits and dots, and one line break.
    // Any extra line makes it fail.
    EXPECT_TRUE(
        std::regex_match(Convert({version}).out, std::regex("glyphsmith-convert [0-9.]+\n")))
        << version;
  }
}

// Each command line here has to be refused as a usage error, with a hint on standard error,
// nothing on standard output and no file made.
TEST_F(ConvertCommandTest, WrongCommandLines) {
  // A picture that really exists, so that a case using it fails for its bad option or operand
  // count and not for a missing input.
  const std::string picture = SavePicture("p.gsp", BlankPicture());
  const std::string out = Path("out");
  struct Case {
    std::vector<std::string> args;
    // A part of the error text, looked for anywhere in it. Cases that begin with the program's
    // name and end in a line break pin a whole line, the shorter ones just the telling part.
    std::string message;
  };
  // An unknown first word such as "paint" is counted as the first of two files, hence the message
  // about files. The title has 36 characters, one over the limit. The euro sign is valid UTF-8
  // without a code page 437 form, while \xff can't occur in UTF-8 at all. The literals after \x9b
  // are split because a hex escape swallows every hex digit that follows: "\x9b2" would be one
  // escape, too big for a char.
  for (const Case& c : std::vector<Case>{
           {{}, "glyphsmith-convert: no command given\n"},
           {{"paint"}, "glyphsmith-convert: expects two files, not 1\n"},
           {{"a.ans", out},
            "glyphsmith-convert: " + out +
                ": cannot tell the format to write from its name; give --to\n"},
           {{"a.ans", "-"}, "standard output: cannot tell the format to write"},
           {{"--from", "pdf", "a", "b.gsm"},
            "--from: 'pdf' is not ans, bin, xbin, gsm, adf, idf, tnd, pcb, avt, txt, png or html"},
           {{"a.ans", "b.gsm", "--rows", "5-3"}, "--rows: '3' is not a whole number from 5 to"},
           {{"a.ans", "b.gsm", "--wrap", "sometimes"},
            "--wrap: 'sometimes' is not dos or terminal"},
           {{"from-ans", "--encoding=latin1", "a.ans", "b"},
            "from-ans: --encoding: 'latin1' is not"},
           {{"a.ans", "b.gsm", "--width", "0"}, "--width: '0' is not a whole number from 1"},
           {{"show"}, "glyphsmith-convert: show: expects one file, not 0\n"},
           {{"to-ans", picture}, "glyphsmith-convert: to-ans: expects two files, not 1\n"},
           {{"show", "--color=sometimes", picture},
            "glyphsmith-convert: show: --color: 'sometimes' is not auto, always or never\n"},
           {{"show", "-x", picture}, "glyphsmith-convert: show: unknown option -x\n"},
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
           // What the user typed is echoed with its controls escaped.
           {{"a.ans", "b.gsm", "--to", "\x1b[2J"}, "--to: '\\x1b[2J' is not ans, bin"},
           {{"show", "--\x1b]0;x\x07", picture}, "unknown option --\\x1b]0;x\\x07\n"},
           {{"show", "--color=\x1b[5m", picture}, "--color: '\\x1b[5m' is not"},
           {{"to-png", "--scale=\xc2\x9b", picture, out}, "--scale: '\\xc2\\x9b' is not"},
           {{"a.ans",
             "\x9b"
             "2Jpaint"},
            "\\x9b2Jpaint: cannot tell the format to write from its name"},
           {{"to-png",
             "--scale=\x9b"
             "5m",
             picture, out},
            "--scale: '\\x9b5m' is not"},
       }) {
    const Result result = Convert(c.args);
    // The arguments in one string, to tell in a failure message which row of the table it was.
    std::string what;
    for (const std::string& arg : c.args)
      what += arg + " ";
    EXPECT_EQ(result.status, kStatusUsage) << what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << what << "\n" << result.err;
    // The leading line break demands that the hint starts a line of its own after the error
    // message.
    EXPECT_NE(result.err.find("\nTry 'glyphsmith-convert"), std::string::npos) << what;
    EXPECT_EQ(result.out, "") << what;
    // Looks for the raw bytes of BEL, ESC and the one-byte CSI. Printed unescaped, they would let
    // an argument steer the user's terminal.
    EXPECT_EQ(result.err.find_first_of("\x07\x1b\x9b"), std::string::npos) << what;
  }
  // The output path was named in many of the cases; it must not have been created by one of them.
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp"}));
}

// Unlike a wrong command line, an unreadable input is a failure at run time: another status, one
// line of error and no usage hint, which the exact comparison below would catch.
TEST_F(ConvertCommandTest, InputsThatCannotBeRead) {
  const std::string missing = Path("missing.gsp");
  // On Linux a directory can be opened for reading and fails only when it is read, so it takes a
  // different path to the error than a missing file does.
  fs::create_directory(Path("sub"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The expected message repeats the path as the user gave it, followed by the system's error
  // text. In the last two rows the file name itself holds control bytes, which have to come out as
  // visible escapes.
  for (const Case& c : std::vector<Case>{
           {{"show", missing}, missing + ": No such file or directory\n"},
           {{"to-ans", missing, Path("o.ans")}, missing + ": No such file or directory\n"},
           {{"to-png", missing, Path("o.png")}, missing + ": No such file or directory\n"},
           {{"from-ans", missing, Path("o.gsp")}, missing + ": No such file or directory\n"},
           {{"to-png", Path("sub"), Path("o.png")}, Path("sub") + ": Is a directory\n"},
           {{"from-ans", Path("sub"), Path("o.gsp")}, Path("sub") + ": Is a directory\n"},
           {{"show", Path("\x1b]0;owned\x07")},
            Path("\\x1b]0;owned\\x07") + ": No such file or directory\n"},
           {{"from-bin",
             Path("\x9b"
                  "2J"),
             Path("o.gsp")},
            Path("\\x9b2J") + ": No such file or directory\n"},
       }) {
    const Result result = Convert(c.args);
    EXPECT_EQ(result.status, kStatusFailed) << c.args[1];
    EXPECT_EQ(result.err, "glyphsmith-convert: " + c.message);
    EXPECT_EQ(result.out, "");
  }
  // None of the o.* outputs may exist: a failed read must not leave an empty file behind.
  EXPECT_EQ(Entries(), (std::set<std::string>{"sub"}));
}

// Covers outputs that are a directory, lie in a directory that does not exist, or have a plain
// file in the middle of their path. The inputs are good, so the error has to come from the writing
// side.
TEST_F(ConvertCommandTest, OutputsThatCannotBeWrittenLeaveNothingBehind) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  Put(Path("art.ans"), "\x1b[31mA");
  fs::create_directory(Path("taken"));
  // A file inside the directory shows whether the directory was replaced or emptied, which its
  // name in the listing alone would not.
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
  // The listing must match exactly, so a temporary file left in the folder would fail here as
  // well.
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "art.ans", "taken"}));
  EXPECT_EQ(Slurp(Path("taken/inside")), "kept");
}

// A write that fails part way (here the file size limit, with SIGXFSZ as a
// shell leaves it) is reported, and leaves the old file as it was and no
// partial one. Standard output redirected to a file is cut back to what it
// held. Run in a child, as the limit is the process's.
TEST_F(ConvertCommandTest, AWriteThatFailsLeavesNoPartialOutput) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  Put(Path("old.png"), "old");
  ::chmod(Path("old.png").c_str(), 0600);
  Put(Path("stdout"), "before");
  // Opened for appending, so what the child writes lands behind the six bytes of "before" instead
  // of over them.
  const int stdoutFile = ::open(Path("stdout").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(stdoutFile, 0);
  const auto limited = [] {
    // Both the soft and the hard limit are 100 bytes, fewer than the PNG needs. A write that
    // starts at the limit raises SIGXFSZ, whose default action kills the process; the write fails
    // with "File too large" only if the signal is ignored, blocked or handled.
    const rlimit limit{100, 100};
    // Exits at once if the limit can't be set, as the command would otherwise run without it and
    // the case would test nothing.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
  };
  struct Case {
    std::string output;
    int stdoutFd;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {Path("old.png"), kPipeToParent, Path("old.png") + ": File too large\n"},
           {Path("new.png"), kPipeToParent, Path("new.png") + ": File too large\n"},
           {"-", stdoutFile, "standard output: File too large\n"},
       }) {
    const ChildRun run = RunInChild({"to-png", picture, c.output}, -1, c.stdoutFd, limited);
    // No signal ended the child, although it started with the default dispositions: the command
    // itself has to keep SIGXFSZ from killing it.
    EXPECT_EQ(run.signal, 0) << c.output;
    EXPECT_EQ(run.status, kStatusFailed) << c.output;
    EXPECT_EQ(run.err, "glyphsmith-convert: " + c.message);
  }
  ::close(stdoutFile);
  EXPECT_EQ(Slurp(Path("old.png")), "old");
  struct stat st {};
  ASSERT_EQ(::stat(Path("old.png").c_str(), &st), 0);
  // Besides its contents the old file keeps its mode. 0600 is narrower than what a new file gets
  // under a usual umask, so a replacement made afresh would show.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Up to 94 bytes of the PNG fit between "before" and the limit of 100. They have to be cut off
  // again after the failure.
  EXPECT_EQ(Slurp(Path("stdout")), "before");
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "old.png", "stdout"}));
}

// Every writer makes a new output as any new file is made: 0666 less the
// umask, which it leaves as it found it.
TEST_F(ConvertCommandTest, NewOutputsAreMadeUnderTheUmask) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  // Makes the inputs that the from- commands below need, in the three formats they read.
  for (const auto& [command, art] : std::vector<std::pair<std::string, std::string>>{
           {"to-ans", "art.ans"}, {"to-bin", "art.bin"}, {"to-xbin", "art.xb"}}) {
    ASSERT_EQ(Convert({command, picture, Path(art)}).status, kStatusDone) << art;
  }
  const std::vector<std::pair<std::string, std::string>> writers = {
      {"to-ans", picture},           {"to-png", picture},           {"to-bin", picture},
      {"to-xbin", picture},          {"to-html", picture},          {"from-ans", Path("art.ans")},
      {"from-bin", Path("art.bin")}, {"from-xbin", Path("art.xb")},
  };
  // The modes expected are 0666, 0664, 0644 and 0400. The last mask takes the owner's write
  // permission away too, so a writer that created the file and then opened it a second time for
  // writing would fail for an ordinary user.
  for (const mode_t mask : {0000u, 0002u, 0022u, 0277u}) {
    for (const auto& [command, input] : writers) {
      const std::string output = Path("new-" + command);
      // The umask belongs to the whole process and Convert runs in this one, so the mask is set
      // just around the call.
      const mode_t before = ::umask(mask);
      const Result result = Convert({command, input, output});
      // umask can be read only by setting it, so this one call both puts the test's own mask back
      // and returns the one the command left behind.
      const mode_t after = ::umask(before);
      std::ostringstream what;
      what << command << " under umask 0" << std::oct << mask;
      EXPECT_EQ(result.status, kStatusDone) << what.str() << ": " << result.err;
      EXPECT_EQ(after, mask) << what.str();
      struct stat st {};
      ASSERT_EQ(::stat(output.c_str(), &st), 0) << what.str();
      // The mask 07777 also takes in the set-user-ID, set-group-ID and sticky bits, none of which
      // may be set.
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << what.str();
      // The next mask uses the same names. Without the removal it would meet an existing file, and
      // the test is about new ones.
      fs::remove(output);
    }
  }
}

// A pipe whose reader went away is an error to report, not a signal to die of.
TEST_F(ConvertCommandTest, AReaderThatGoesAwayIsReported) {
  const std::string picture = SavePicture("p.gsp", BlankPicture());
  std::array<int, 2> fds{};
  ASSERT_EQ(::pipe(fds.data()), 0);
  ::close(fds[0]);
  // The read end was closed before the fork, so no process holds one and the first write to the
  // pipe fails. The child starts with SIGPIPE at its default, which kills; the zero signal below
  // shows that the command gets the error instead.
  const ChildRun run = RunInChild({"to-ans", picture, "-"}, -1, fds[1]);
  ::close(fds[1]);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, kStatusFailed);
  EXPECT_EQ(run.err, "glyphsmith-convert: standard output: Broken pipe\n");
}

// "-" reads standard input and writes standard output, whatever they are: a
// pipe, or a file that standard input stands inside of.
TEST_F(ConvertCommandTest, DashIsStandardInputAndOutput) {
  // The second cell stands in the last column and has the blink bit set (0x94: blinking,
  // background 1, foreground 4), so that row ends and attributes have to survive each format as
  // well.
  const PictureCells cells = PictureWith({{1, 1, 'A', 0x1F}, {3, 80, 0xDB, 0x94}});
  const std::string picture = SavePicture("p.gsp", cells);
  const std::string pictureBytes = Slurp(picture);
  ASSERT_EQ(Convert({"to-ans", picture, Path("p.ans")}).status, kStatusDone);
  // Results of runs with named files become the expected bytes of the runs through "-", so both
  // ways must agree byte for byte.
  const std::string ans = Slurp(Path("p.ans"));
  // "skipped" is seven bytes long, the same number as the skip in the table below; change them
  // together.
  Put(Path("prefixed.ans"), "skipped" + ans);
  ASSERT_EQ(Convert({"to-bin", picture, Path("p.bin")}).status, kStatusDone);
  ASSERT_EQ(Convert({"to-xbin", picture, Path("p.xb")}).status, kStatusDone);
  const std::string bin = Slurp(Path("p.bin"));
  const std::string xbin = Slurp(Path("p.xb"));

  struct Source {
    std::string what;
    std::string bytes;     // through a pipe, if not empty
    std::string file;      // or standard input opened on this file
    std::size_t skip = 0;  // and read this far into it first
  };
  // Each row gives the command, where its standard input comes from, the output operand and the
  // bytes expected on standard output. An empty operand means none is passed, as show takes just
  // one file; its text is plain because it goes into a pipe.
  for (const auto& [command, source, output, expected] :
       std::vector<std::tuple<std::string, Source, std::string, std::string>>{
           {"show",
            {"a pipe", pictureBytes, "", 0},
            "",
            TerminalText(ArtFromPicture(cells), TextColours::kNone)},
           {"show",
            {"a file", "", picture, 0},
            "",
            TerminalText(ArtFromPicture(cells), TextColours::kNone)},
           {"to-ans", {"a pipe", pictureBytes, "", 0}, "-", ans},
           {"from-ans", {"a pipe", ans, "", 0}, "-", pictureBytes},
           {"from-ans", {"a file", "", Path("p.ans"), 0}, "-", pictureBytes},
           {"from-ans", {"inside a file", "", Path("prefixed.ans"), 7}, "-", pictureBytes},
           {"to-bin", {"a pipe", pictureBytes, "", 0}, "-", bin},
           {"from-bin", {"a pipe", bin, "", 0}, "-", pictureBytes},
           {"from-xbin", {"a pipe", xbin, "", 0}, "-", pictureBytes},
           {"from-xbin", {"a file", "", Path("p.xb"), 0}, "-", pictureBytes},
       }) {
    std::vector<std::string> args{command, "-"};
    if (!output.empty()) args.push_back(output);
    ChildRun run;
    if (!source.bytes.empty()) {
      run = RunInChildFed(args, source.bytes, kPipeToParent);
    } else {
      const int input = ::open(source.file.c_str(), O_RDONLY);
      ASSERT_GE(input, 0);
      // The child inherits the file offset along with the descriptor. Set to 7, it stands on the
      // first byte of the art, and the command has to read from there; going back to the start of
      // the file would draw "skipped" as well.
      ASSERT_EQ(::lseek(input, static_cast<off_t>(source.skip), SEEK_SET),
                static_cast<off_t>(source.skip));
      run = RunInChild(args, input, kPipeToParent);
      ::close(input);
    }
    EXPECT_EQ(run.status, kStatusDone) << command << " from " << source.what << ": " << run.err;
    EXPECT_EQ(run.err, "") << command << " from " << source.what;
    // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of binary data into
    // the test log.
    EXPECT_TRUE(run.out == expected) << command << " from " << source.what;
  }
  // A "-" taken as a file name in this folder, or a temporary file left there, would show up here.
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "p.ans", "prefixed.ans", "p.bin", "p.xb"}));
}

// The link /dev/stdout leads to the pipe: it is written into, and stays a link
// (root could otherwise replace it).
TEST_F(ConvertCommandTest, DevStdoutIsWrittenThrough) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it to whatever standard output is at
  // the moment.
  if (::lstat("/dev/stdout", &st) != 0 || !S_ISLNK(st.st_mode)) {
    GTEST_SKIP() << "/dev/stdout is not a symbolic link here";
  }
  const ChildRun run = RunInChild({"to-png", picture, "/dev/stdout"}, -1, kPipeToParent);
  EXPECT_EQ(run.status, kStatusDone) << run.err;
  // 80 columns of 8 pixels and 24 rows of 16 make 640 x 384.
  EXPECT_EQ(PngHeaderSize(run.out), (PngSize{640, 384}));
  ASSERT_EQ(::lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Bytes for a file would garble a terminal: refused for every command that
// writes a file, standard output included; show prints to one, in colour.
TEST_F(ConvertCommandTest, ATerminalTakesOnlyShow) {
  const PictureCells cells = PictureWith({{1, 1, 'A', 0x1F}});
  const std::string picture = SavePicture("p.gsp", cells);
  ASSERT_EQ(Convert({"to-ans", picture, Path("p.ans")}).status, kStatusDone);
  ASSERT_EQ(Convert({"to-bin", picture, Path("p.bin")}).status, kStatusDone);
  int master = -1;
  int slave = -1;
  // Receives the path of the terminal's slave side. One case below gives it as the output, to show
  // that a terminal is recognised by name as well as behind "-".
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const std::string refusal =
      ": is a terminal, which these bytes would garble; give a file or "
      "redirect to one\n";
  // Whatever reaches the terminal is read as it comes, so that a write the
  // refusal missed fails the test rather than blocking on a full terminal.
  // The children are forked from this process, so the reader is let start
  // first: a fork while its start-up holds an allocator lock leaves the child
  // waiting on it for ever.
  std::promise<void> started;
  std::future<std::string> reached = std::async(std::launch::async, [master, &started] {
    std::string got;
    char buffer[4096];
    ssize_t n = 0;
    started.set_value();
    // Ends when read returns an error or nothing, which happens once no process has the slave side
    // open any more.
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  });
  started.get_future().wait();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"to-png", picture, "-"},
           {"to-ans", picture, "-"},
           {"from-ans", Path("p.ans"), "-"},
           {"to-png", picture, name},
           {"to-bin", picture, "-"},
           {"to-xbin", picture, "-"},
           {"to-html", picture, "-"},
           {"from-bin", Path("p.bin"), "-"},
       }) {
    // The slave side is the child's standard output, also in the case that names the terminal as
    // its output file.
    const ChildRun run = RunInChild(args, -1, slave);
    EXPECT_EQ(run.status, kStatusFailed) << args[0] << " " << args[2];
    // The message names the output as the user would know it: "-" becomes "standard output", a
    // path stays as typed.
    const std::string shown = args[2] == "-" ? "standard output" : args[2];
    EXPECT_EQ(run.err, "glyphsmith-convert: " + shown + refusal);
  }
  // With the last slave side closed the reader ends.
  ::close(slave);
  // Order matters here: get() waits for the reader, which ends only after the slave is closed, and
  // the master must stay open until the reader is done with it.
  EXPECT_EQ(reached.get().size(), 0u) << "bytes reached the terminal";
  ::close(master);
}

// --color=auto, the default, colours only a terminal, and not with NO_COLOR
// set to something.
TEST_F(ConvertCommandTest, ShowColoursATerminalUnlessToldNot) {
  const std::string picture = SavePicture("p.gsp", PictureWith({{1, 1, 'A', 0x1F}}));
  struct Case {
    std::vector<std::string> options;
    const char* noColor;  // nullptr: unset
    bool terminal;
    bool coloured;
  };
  // An empty NO_COLOR counts as not set. Set to "1" it turns off the default and an explicit auto,
  // but --color=always wins over it, even into a pipe.
  for (const Case& c : std::vector<Case>{
           {{}, nullptr, true, true},
           {{}, "", true, true},
           {{}, "1", true, false},
           {{"--color=auto"}, "1", true, false},
           {{"--color=always"}, "1", false, true},
           {{"--color=never"}, nullptr, true, false},
           {{"--no-color"}, nullptr, true, false},
           {{}, nullptr, false, false},
       }) {
    std::vector<std::string> args{"show"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(picture);
    // Runs in the forked child, so each case gets its own NO_COLOR and the environment of the test
    // process never changes.
    const auto environment = [&] {
      if (c.noColor == nullptr) {
        ::unsetenv("NO_COLOR");
      } else {
        ::setenv("NO_COLOR", c.noColor, 1);
      }
    };
    std::string out;
    int status = -1;
    if (c.terminal) {
      int master = -1;
      int slave = -1;
      ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
      std::promise<void> started;  // as above: the reader starts before the fork
      std::future<std::string> shown = std::async(std::launch::async, [master, &started] {
        std::string bytes;
        char buffer[4096];
        ssize_t n = 0;
        started.set_value();
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
          bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;  // read() fails with EIO once no one holds the terminal
      });
      started.get_future().wait();
      status = RunInChild(args, -1, slave, environment).status;
      ::close(slave);
      // Collected only after the slave was closed, or the reader would never finish; the master is
      // closed after that.
      out = shown.get();
      ::close(master);
    } else {
      const ChildRun run = RunInChild(args, -1, kPipeToParent, environment);
      status = run.status;
      out = run.out;
    }
    const std::string what = testing::PrintToString(c.options) +
                             " NO_COLOR=" + (c.noColor == nullptr ? "(unset)" : c.noColor) +
                             (c.terminal ? " on a terminal" : " into a pipe");
    EXPECT_EQ(status, kStatusDone) << what;
    // The glyph is there with or without colour, so an empty output can't pass as an uncoloured
    // one.
    EXPECT_NE(out.find('A'), std::string::npos) << what;
    // One escape byte is enough to tell coloured output, as the picture has no ESC glyph of its
    // own.
    EXPECT_EQ(out.find('\x1b') != std::string::npos, c.coloured) << what;
  }
}

// No input is held or read without bound: a picture line, the input held to
// find a SAUCE record, and any input as a whole each have a limit.
TEST_F(ConvertCommandTest, InputsAreReadWithinBounds) {
  // Writes the head and then stretches the file to the wanted size. The added part reads as zero
  // bytes and normally takes no disk space, which keeps files of many megabytes cheap.
  const auto sparse = [&](const std::string& name, off_t size, const std::string& head) {
    Put(Path(name), head);
    EXPECT_EQ(::truncate(Path(name).c_str(), size), 0);
    return Path(name);
  };
  // One byte over 16 MiB and without a line break, as the stretched part is all zeros: the first
  // line is already too long.
  const std::string longLine = sparse("line.gsp", (16 << 20) + 1, "");
  const std::string longSecond = sparse("second.gsp", 20 << 20, "AB\r\n");
  // An over-long sequence that draws nothing, so only the input's bound ends it.
  const std::string hugeArt = Path("huge.ans");
  Put(hugeArt, "\x1b[" + std::string((64 << 20) + 10, ' '));
  // 9 MiB lies between the two limits: over the 8 MiB for input that is held whole, well under the
  // 64 MiB for a file that from-bin reads.
  const std::string bigBin = sparse("big.bin", 9 << 20, "");
  const std::string hugeBin = sparse("huge.bin", (64 << 20) + 2, "");
  std::string bigArt(9 << 20, 'x');
  const std::string wholeReadRefused = ": more than 8 MiB, more than this format is read from\n";

  struct Case {
    std::vector<std::string> args;
    std::string piped;
    std::string message;
  };
  // The limit depends on the way in. Art from a pipe is refused above 8 MiB, because the SAUCE
  // record stands at its end and the whole has to be held to find it; a named file may be read up
  // to 64 MiB.
  for (const Case& c : std::vector<Case>{
           {{"show", longLine},
            "",
            longLine + ": line 1 is longer than 16 MiB of the file; not a "
                       "picture\n"},
           {{"to-png", longSecond, Path("o.png")},
            "",
            longSecond + ": line 2 is longer than 16 MiB"},
           {{"show", "-"}, std::string(17 << 20, '\0'), "standard input: line 1 is longer"},
           {{"from-ans", "-", Path("o.gsp")},
            bigArt,
            "standard input: more than 8 MiB from a pipe or a device, which is held whole to find "
            "its SAUCE record; give it as a file\n"},
           {{"from-ans", hugeArt, Path("o.gsp")},
            "",
            hugeArt + ": more than 64 MiB; no input is read past that\n"},
           {{"from-bin", hugeBin, Path("o.gsp")},
            "",
            hugeBin + ": more than 64 MiB, more than this format is read from\n"},
           {{"from-xbin", hugeBin, Path("o.gsp")},
            "",
            hugeBin + ": more than 64 MiB, more than this format is read from\n"},
           {{"info", bigBin}, "", bigBin + wholeReadRefused},
           {{"from-bin", "-", Path("o.gsp")},
            bigArt,
            "standard input: more than 8 MiB from a pipe or a device"},
       }) {
    // An empty string means that the case feeds nothing through a pipe; its input is then the file
    // named in the arguments.
    const ChildRun run = c.piped.empty() ? RunInChild(c.args, -1, kPipeToParent)
                                         : RunInChildFed(c.args, c.piped, kPipeToParent);
    EXPECT_EQ(run.status, kStatusFailed) << c.args[1];
    // The message has to stand at the very start of the error text. What follows is left open,
    // since some rows give only the beginning.
    EXPECT_EQ(run.err.find("glyphsmith-convert: " + c.message), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(Path("o.png")));
  EXPECT_FALSE(fs::exists(Path("o.gsp")));
}

// The SAUCE record decides how the art before it is read, so it is found
// first however the art arrives.
TEST_F(ConvertCommandTest, TheSauceRecordIsReadFirst) {
  SauceRecord sauce;
  // The record says that the art is 40 columns wide and that blink means a bright background. Both
  // change how the bytes before it are drawn.
  sauce.tInfo1 = 40;
  sauce.flags = kSauceIceColours;
  // At a width of 40 the "b" wraps to row 2, column 1; at the usual 80 it would stand in row 1,
  // column 41. The "c" asks for blink on a red background, which the flag turns into bright red.
  const std::string art = std::string(40, 'a') + "b\x1b[5;41mc";
  // The byte 0x1A, the old end-of-file mark, separates the art from the record.
  Put(Path("narrow.ans"), art + "\x1a" + SauceBytes(sauce));
  PictureCells expected = BlankPicture();
  for (int col = 1; col <= 40; ++col)
    expected[CellOffset(1, col)] = {'a', 0x07};
  expected[CellOffset(2, 1)] = {'b', 0x07};
  // 0x47 is background 4 with foreground 7 and no blink bit. Read without the flag, the same
  // sequence would give 0xC7.
  expected[CellOffset(2, 2)] = {'c', 0x47};  // iCE: blink is a bright red, shown dark
  const std::string picture = PictureFileBytes(LayersFromCells(expected));

  const Result named = Convert({"from-ans", Path("narrow.ans"), Path("o.gsp")});
  EXPECT_EQ(named.status, kStatusDone);
  EXPECT_TRUE(Slurp(Path("o.gsp")) == picture);
  // A pipe can't be read from its end, so here the record is found only after all the input has
  // arrived. The result must be the same as for the named file.
  const ChildRun piped =
      RunInChildFed({"from-ans", "-", "-"}, Slurp(Path("narrow.ans")), kPipeToParent);
  EXPECT_EQ(piped.status, kStatusDone);
  EXPECT_TRUE(piped.out == picture);
  const std::string darkened =
      ": 1 cell on a bright background shown on its dark form (a picture has backgrounds 0-7)\n";
  EXPECT_EQ(named.err, "glyphsmith-convert: warning: " + Path("narrow.ans") + darkened);
  EXPECT_EQ(piped.err, "glyphsmith-convert: warning: standard input" + darkened);
}

TEST_F(ConvertCommandTest, ToAnsAndBackGiveTheSamePictureFile) {
  PictureCells cells = BlankPicture();
  // Every seventh cell gets a glyph from 0x80 to 0xE3, which stays clear of the control codes that
  // ANSI art can't carry. The attribute i * 13 is cut to a byte and so runs through many colours,
  // blinking ones included.
  for (std::size_t i = 0; i < cells.size(); i += 7) {
    cells[i] = {static_cast<std::uint8_t>(0x80 + i % 100), static_cast<std::uint8_t>(i * 13)};
  }
  // The last cell of the page, offset 1919, which the loop does not reach. A reader that wrapped
  // or scrolled after filling it would shift the picture.
  cells[CellOffset(24, 80)] = {'*', 0xFC};  // blinking bright red on white
  const std::string picture = SavePicture("p.gsp", cells);

  const Result toAns =
      Convert({"to-ans", "--title", "Caf\u00e9", "--author=me", picture, Path("p.ans")});
  EXPECT_EQ(toAns.status, kStatusDone) << toAns.err;
  EXPECT_EQ(toAns.err, "");
  const std::string ans = Slurp(Path("p.ans"));
  ASSERT_GT(ans.size(), 128u);
  // A SAUCE record is the last 128 bytes of the file.
  const std::string sauce = ans.substr(ans.size() - 128);
  // Five bytes of mark and two of version, then the title in 35 and the author in 20, both filled
  // up with blanks. The é of the UTF-8 argument has become the single code page 437 byte 0x82.
  EXPECT_EQ(sauce.substr(0, 7 + 35 + 20),
            "SAUCE00Caf\x82" + std::string(31, ' ') + "me" + std::string(18, ' '));
  // The date follows the 20 bytes of the group: 7 + 35 + 20 + 20 = 82.
  EXPECT_EQ(sauce.substr(82, 8), kTestToday);

  const Result fromAns = Convert({"from-ans", Path("p.ans"), Path("back.gsp")});
  EXPECT_EQ(fromAns.status, kStatusDone) << fromAns.err;
  EXPECT_EQ(fromAns.err, "");
  // The whole file is compared, so a changed attribute or layer counts as much as a changed glyph.
  EXPECT_TRUE(Slurp(Path("back.gsp")) == Slurp(picture));
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp", "p.ans", "back.gsp"}));
}

// A session leader with no controlling terminal takes the first terminal it
// opens as its own unless told not to: a converter started under setsid
// that reads a terminal named as its input must not, or that terminal's
// keys and hang-ups would reach it.
TEST_F(ConvertCommandTest, ATerminalReadAsTheInputNeverBecomesTheControllingOne) {
  // A child is needed because setsid would detach the test process itself from its terminal, and
  // because setsid fails for a process group leader, which a freshly forked child is not.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 2: the test could not be set up here; 1: the terminal became ours.
    if (::setsid() < 0) ::_exit(2);
    // O_NOCTTY keeps the set-up itself from taking the terminal, so that a controlling one found
    // later can only come from the command.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ::_exit(2);
    // A line, then the end of input as a terminal gives it.
    if (::write(master, "Hi\n\x04", 4) != 4) ::_exit(2);
    const int done = Convert({"info", ::ptsname(master)}).status;
    // /dev/tty can be opened only by a process that has a controlling terminal, so success here
    // means the command took one. A failed conversion exits with 3 instead, since it would prove
    // nothing.
    const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::_exit(done != kStatusDone ? 3 : controlling >= 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no new session or no pseudo-terminal here";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << (WEXITSTATUS(status) == 1 ? "the terminal became the controlling one"
                                   : "info on the terminal failed");
}

// The input is read whole before the output is written, so one file can be
// both.
TEST_F(ConvertCommandTest, AnOutputMayNameTheInput) {
  const PictureCells cells = PictureWith({{2, 3, 'Z', 0x4E}});
  const std::string picture = SavePicture("p.gsp", cells);
  const std::string bytes = Slurp(picture);
  // Afterwards p.gsp holds ANSI art in spite of its name. The subcommand decides the formats, so
  // the ending does not get in the way of the step back.
  ASSERT_EQ(Convert({"to-ans", picture, picture}).status, kStatusDone);
  // Read with the library instead of the command, to prove that the file was really rewritten as
  // ANSI art and not just left alone.
  EXPECT_EQ(PictureWindow(ReadAnsiArt(Slurp(picture)).art, 0, nullptr), cells);
  ASSERT_EQ(Convert({"from-ans", picture, picture}).status, kStatusDone);
  EXPECT_TRUE(Slurp(picture) == bytes);
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.gsp"}));
}

TEST_F(ConvertCommandTest, ShowAndToPng) {
  // Glyph 0x01 is a control code as a raw byte, so show has to print it as a character; the other
  // cell is the last of its row.
  const PictureCells cells = PictureWith({{1, 1, 0x01, 0x9C}, {2, 80, 'x', 0x07}});
  const std::string picture = SavePicture("p.gsp", cells);

  const Result shown = Convert({"show", "--color=always", picture});
  EXPECT_EQ(shown.status, kStatusDone);
  // The command must print just what the library makes of the same cells, so this test needs no
  // expected text of its own.
  EXPECT_EQ(shown.out, TerminalText(ArtFromPicture(cells), TextColours::kSgr));
  for (const std::vector<std::string>& plain : std::vector<std::vector<std::string>>{
           {"show", "--no-color", picture},
           {"show", "--color", "never", picture},
           {"show", picture},  // the tests' standard output is no terminal
       }) {
    EXPECT_EQ(Convert(plain).out, TerminalText(ArtFromPicture(cells), TextColours::kNone))
        << plain[1];
  }

  const Result png = Convert({"to-png", "--9px", "--scale", "2", picture, Path("p.png")});
  EXPECT_EQ(png.status, kStatusDone) << png.err;
  // The cells are 9 pixels wide here and the scale is 2: 80 x 9 x 2 = 1440 and 24 x 16 x 2 = 768.
  EXPECT_EQ(PngHeaderSize(Slurp(Path("p.png"))), (PngSize{1440, 768}));
}

// Conversions that lose something still succeed. The exact warnings are compared, since they are
// the user's only sign of the loss.
TEST_F(ConvertCommandTest, WarningsNameWhatWasLost) {
  // Three short lines: two cells of glyphs and foregrounds, no backgrounds.
  Put(Path("short.gsp"),
      "AB\r\n\xc8"
      "e\r\n");
  const Result shown = Convert({"show", "--no-color", Path("short.gsp")});
  EXPECT_EQ(shown.status, kStatusDone);
  // The blanks after "AB" are not printed, while empty rows still give their line breaks.
  EXPECT_TRUE(shown.out.starts_with("AB\n\n\n")) << shown.out;
  const std::string file = Path("short.gsp");
  // Four warnings in a set order: the short glyph layer, the short foreground layer, the missing
  // background layer and the code out of range. 1920 is 80 x 24, and two cells present means that
  // the first one missing is (1,3).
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

  // Glyph 27 is ESC and glyph 10 a line feed. Written raw, the first could start a sequence and
  // the second would move the cursor, so both become blanks and their places are listed.
  const std::string control =
      SavePicture("control.gsp", PictureWith({{1, 2, 27, 7}, {3, 4, 10, 7}}));
  const Result toAns = Convert({"to-ans", control, Path("c.ans")});
  EXPECT_EQ(toAns.status, kStatusDone);
  EXPECT_EQ(toAns.err, "glyphsmith-convert: warning: " + control +
                           ": glyphs that ANSI viewers take as controls are written as blanks at "
                           "(1,2) (3,4)\n");

  // The sequence puts the cursor on row 26, so a single X makes the art 26 rows tall. Rows 25 and
  // 26 are cut and the X goes with them.
  Put(Path("tall.ans"), "\x1b[26;1HX");
  const Result fromAns = Convert({"from-ans", Path("tall.ans"), Path("tall.gsp")});
  EXPECT_EQ(fromAns.status, kStatusDone);
  EXPECT_EQ(fromAns.err, "glyphsmith-convert: warning: " + Path("tall.ans") +
                             ": a picture holds 80 x 24 cells: rows 1-24 and columns 1-80 of the "
                             "80 x 26 art are kept, 2 rows and 0 columns cut\n");
  // The cut picture is still complete: three layers of 1920 bytes, each with a two-byte line end,
  // make 3 x 1922 = 5766.
  EXPECT_EQ(Slurp(Path("tall.gsp")).size(), 5766u);
}

}  // namespace
}  // namespace glyphsmith::convert
