/*
 * Drives the save, load, export and import commands through key presses and checks the bytes that
 * reach the file, the bars raised on failure, and the canvas and screen left behind. The fixture
 * puts an in-memory host behind the commands, and one export test swaps in a real file. A picture
 * file is three lines in fixed order, glyphs, foreground codes and background codes, each ended by
 * CR LF. A failing step raises its bar and the command carries on, so the tests compare whole
 * sequences of bars rather than a first error.
 */
#include "files/picture_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_fixture.h"
#include "files/file_commands.h"
#include "files/text_export.h"
#include "files/unix_host_file.h"
#include "support/fake_host_file.h"
#include "support/file_contents.h"
#include "support/host_file_at_close.h"

namespace glyphsmith::testing {
namespace {

using namespace std::string_literals;

using Bars = std::vector<std::pair<int, std::string>>;

// Takes the count first, the order std::string's own fill constructor uses.
std::string Repeat(std::size_t n, char c) {
  return std::string(n, c);
}

// A fresh picture's file: blank glyphs in 7 on 0.
std::string FreshPictureFile() {
  // A colour is stored as the character 100 above its number, so 7 gives 107, 'k', and 0 gives
  // 100, 'd'. With 1920 cells and a CR LF per layer the file is 3 * 1922 = 5766 bytes.
  return Repeat(1920, ' ') + "\r\n" + Repeat(1920, 'k') + "\r\n" + Repeat(1920, 'd') + "\r\n";
}

// The editor with the file commands over a fake host; every failure noted
// with the label the bar would show.
class PictureFileTest : public EditorTest {
 protected:
  void SetUp() override {
    editor_.fileCommands = MakeFileCommands(host_);
    // The handler reads codes.back(), so it relies on the code being recorded before it is called.
    // The label has to be taken at that moment, because it is back to "UNKNOWN" once the command
    // ends.
    failures_.onFailure = [this] {
      bars_.push_back({failures_.codes.back(), state().activityLabel});
    };
  }

  // Runs the command of `key` with `name` typed at its prompt.
  void Command(const std::string& key, const std::string& name) {
    // The answer goes in before the command starts, since Dispatch runs the prompt and the file
    // work in one call and leaves no point at which to type.
    terminal_.Type(name);
    terminal_.Press(key::kEnter);
    Dispatch(key);
  }
  void ExpectBars(const Bars& bars) {
    std::vector<int> codes;
    for (const auto& bar : bars)
      codes.push_back(bar.first);
    // Compares the codes alone first, then the codes paired with their labels, so a wrong label
    // shows up apart from a wrong sequence.
    ExpectFailures(codes);
    EXPECT_EQ(bars_, bars);
  }

  // The length the last open for writing was given.
  std::int64_t LengthAnnounced() const {
    // Searches backwards because one test may save and export in turn, and only the latest open
    // matters.
    for (auto call = host_.calls().rbegin(); call != host_.calls().rend(); ++call) {
      if (call->op == HostOp::kOpenForWriting) return call->length;
    }
    // No real length is negative, so -1 fails a comparison when nothing was opened for writing.
    return -1;
  }

  FakeHostFile host_;
  Bars bars_;
};

TEST_F(PictureFileTest, SavingAFreshCanvasWritesTheThreeLayerLines) {
  Command("s", "pic");
  EXPECT_EQ(host_.files["pic"], FreshPictureFile());
  EXPECT_EQ(state().activityLabel, "UNKNOWN");
}

// Cell (2, 1) is offset 80 of its layer. The layers start at 0, 1922 and 3844, which puts its
// glyph at 80, its foreground at 2002 and its background at 3924. Colours 4 and 1 are stored as
// 104, 'h', and 101, 'e'.
TEST_F(PictureFileTest, ACellIsAtTheSameOffsetInEachLayer) {
  state().pen.foreground = 4;
  state().pen.background = 1;
  MoveTo(2, 1);
  Dispatch("r");
  Command("S", "pic");
  const std::string& file = host_.files["pic"];
  ASSERT_EQ(file.size(), 5766u);
  EXPECT_EQ(static_cast<unsigned char>(file[80]), 219);
  EXPECT_EQ(file[2002], 'h');
  EXPECT_EQ(file[3924], 'e');
}

// The old file is longer than the new one, so any leftover tail would break the comparison. The
// replacing open must also be the first host call of the command.
TEST_F(PictureFileTest, SavingReplacesAnOldFileWholeAndSafely) {
  host_.files["pic"] = Repeat(9000, 'x');
  Command("s", "pic");
  EXPECT_EQ(host_.files["pic"], FreshPictureFile());
  EXPECT_EQ(host_.calls().front().mode, WriteMode::kReplaceSafely);
  EXPECT_EQ(LengthAnnounced(), 5766);
}

// Each failed step is one bar, and the command goes on to its end.
TEST_F(PictureFileTest, SaveFailureSequences) {
  struct Case {
    const char* name;
    HostOp op;
    FailureCode code;
    Bars bars;
  };
  // After a failed open each of the three layer writes finds no open file and gives 52. A full
  // medium gives 61 for the first layer and 52 for the other two, so the file no longer counts as
  // open after the failed write. A failed close comes after all writes and gives one bar.
  const Case cases[] = {
      {"the open fails",
       HostOp::kOpenForWriting,
       FailureCode::kPathNotFound,
       {{76, "creating file"},
        {52, "writing to file"},
        {52, "writing to file"},
        {52, "writing to file"}}},
      {"the medium is full",
       HostOp::kWrite,
       FailureCode::kDiskFull,
       {{61, "writing to file"}, {52, "writing to file"}, {52, "writing to file"}}},
      {"the close fails", HostOp::kClose, FailureCode::kDeviceIoError, {{57, "closing file"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists grow with each failure, so both are emptied or the bars of one case would run
    // into the next.
    bars_.clear();
    failures_.codes.clear();
    host_.FailNext(c.op, c.code);
    const console::PageCells before = Screen();
    Command("s", "pic");
    EXPECT_EQ(bars_, c.bars);
    EXPECT_TRUE(Screen() == before) << "the screen from before the prompt comes back";
    EXPECT_EQ(Cursor(), (Position{1, 1}));
    // Holds for the failed close too: the host must not be left with an open file, whichever step
    // failed.
    EXPECT_FALSE(host_.IsOpen());
  }
  failures_.codes.clear();
}

// Each crafted file gives the layers it gives, with the bars it brings.
TEST_F(PictureFileTest, LoadReadsEachFileByItsRules) {
  const std::string layer = Repeat(1920, 'g');
  const std::string fore = Repeat(1920, 'h');
  const std::string back = Repeat(1920, 'e');
  std::string saved = layer + "\r\n" + fore + "\r\n" + back + "\r\n";
  // The three bytes that are special in a crafted file are placed inside the glyph line, while the
  // length stays 5766. Read by the ordinary rules, the 0 would vanish and the 26 would end the
  // file.
  saved[5] = '\0';
  saved[6] = '\r';
  saved[7] = '\x1a';
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> layers;  // glyphs, foreCodes, backCodes afterwards
    std::vector<int> codes;
  };
  const std::string oldGlyphs = Repeat(1920, ' ');
  const std::string oldFore = Repeat(1920, 'k');
  const std::string oldBack = Repeat(1920, 'd');
  std::string savedGlyphs = layer;
  savedGlyphs[5] = '\0';
  savedGlyphs[6] = '\r';
  savedGlyphs[7] = '\x1a';
  // Each of the three line reads that finds the file ended gives one 62 and leaves its old layer.
  // A lone line feed is plain data, so "ab\ncd\n" is a single layer. The s suffix keeps the zeros
  // in the literal, and dropping the one between CR and LF joins them into a line end. The last
  // line needs no line end: "eee" brings no 62.
  const Case cases[] = {
      {"zero bytes", "", {oldGlyphs, oldFore, oldBack}, {62, 62, 62}},
      {"one line", layer + "\r\n", {layer, oldFore, oldBack}, {62, 62}},
      {"line feeds only", "ab\ncd\n", {"ab\ncd\n", oldFore, oldBack}, {62, 62}},
      {"a 0 dropped, even inside a line end", "a\0b\r\0\nhhh\r\neee"s, {"ab", "hhh", "eee"}, {}},
      {"a 26 ends the file", layer + "\r\nh\x1ahhh\r\neee\r\n", {layer, "h", oldBack}, {62}},
      {"a program-made file with 0, 13 and 26 comes back by position",
       saved,
       {savedGlyphs, fore, back},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the blank layers, so a layer that was not read is seen to keep its old
    // value.
    ResetCanvas(canvas());
    failures_.codes.clear();
    host_.files["in"] = c.file;
    Command("l", "in");
    EXPECT_EQ(canvas().glyphs, c.layers[0]);
    EXPECT_EQ(canvas().foreCodes, c.layers[1]);
    EXPECT_EQ(canvas().backCodes, c.layers[2]);
    std::vector<int> codes = failures_.codes;
    // Short or odd colour layers make the redraw raise a 5 for each bad cell. Those are taken out
    // here so that only the bars of reading are compared.
    codes.erase(std::remove(codes.begin(), codes.end(), 5), codes.end());
    EXPECT_EQ(codes, c.codes) << "bars other than the redraw's";
  }
  failures_.codes.clear();
}

// The open gives 53 and each of the three reads then gives 52. The 219 drawn beforehand must still
// stand at (1, 1), which shows that the canvas was kept.
TEST_F(PictureFileTest, AMissingFileBringsFourBarsAndTheOldPictureIsRedrawn) {
  Dispatch("r");
  MoveTo(5, 5);
  Command("l", "nothing");
  ExpectBars({{53, "opening file"},
              {52, "reading from file"},
              {52, "reading from file"},
              {52, "reading from file"}});
  EXPECT_EQ(Char(1, 1), 219);
  EXPECT_EQ(Char(24, 2), ' ') << "the prompt bar is gone";
  EXPECT_EQ(Attr(24, 2), AttrOf(7, 0));
}

// Colour lines short or out of range: one code-5 bar per bad cell; glyphs
// beyond a short glyph line stay blank in 14 on 1; the status line is rebuilt
// and the pen, brush and typing mode stay.
TEST_F(PictureFileTest, LoadRedrawsAMalformedPicture) {
  state().pen = {.foreground = 12, .background = 3, .brush = 3, .typing = 0};
  MoveTo(7, 8);
  // Two codes short, so cells 1919 and 1920 have no foreground. With the out-of-range first cell
  // that makes the three bars expected below.
  std::string fore = Repeat(1918, 'h');
  fore[0] = static_cast<char>(200);  // colour 100
  host_.files["bad"] = "xyz\r\n" + fore + "\r\n" + Repeat(1920, 'e') + "\r\n";
  Command("l", "bad");
  ExpectBars({{5, "drawing image from memory"},
              {5, "drawing image from memory"},
              {5, "drawing image from memory"}});
  EXPECT_EQ(Char(1, 2), 'y');
  EXPECT_EQ(Attr(1, 2), AttrOf(4, 1));
  EXPECT_EQ(Char(1, 4), ' ');
  // Cell (1, 4) has valid colour codes for 4 on 1, but the glyph line ends at 3, so it is not
  // painted and shows the 14 on 1 background.
  EXPECT_EQ(Attr(1, 4), AttrOf(14, 1));
  EXPECT_EQ(Attr(24, 80), AttrOf(14, 1));
  EXPECT_EQ(Char(25, 1), 'G');
  EXPECT_EQ(Attr(25, 41), AttrOf(12, 3));
  EXPECT_EQ(Char(25, 42), 3);
  EXPECT_EQ(Char(25, 40), ' ');
  EXPECT_EQ(state().pen.foreground, 12);
  EXPECT_EQ(state().pen.brush, 3);
  EXPECT_EQ(canvas().glyphs, "xyz") << "short layers stay short";
  EXPECT_EQ(Cursor(), (Position{7, 8}));
}

// The screen takes the first 1920 characters of a layer, but the canvas holds all of them. A save
// announces 6430 characters plus three line ends, 6436 bytes; an export announces the 2500 glyphs
// alone.
TEST_F(PictureFileTest, LongLinesAreKeptWholeAndSavedBackWhole) {
  const std::string file =
      Repeat(2500, 'a') + "\r\n" + Repeat(2000, 'h') + "\r\n" + Repeat(1930, 'e') + "\r\n";
  host_.files["long"] = file;
  Command("l", "long");
  EXPECT_EQ(Char(24, 80), 'a');
  Command("s", "again");
  EXPECT_EQ(host_.files["again"], file);
  EXPECT_EQ(LengthAnnounced(), 2500 + 2000 + 1930 + 6);
  Command("x", "text");
  EXPECT_EQ(host_.files["text"], Repeat(2500, 'a'));
  EXPECT_EQ(LengthAnnounced(), 2500);
}

// What the program saves comes back byte for byte, glyphs 0, 13, 26 and 10
// (which the import puts into pictures) too.
TEST_F(PictureFileTest, SaveThenLoadGivesTheLayersBack) {
  StoreCell(1, 1, 0, 4, 1);
  StoreCell(1, 2, 13, 20, 2);
  StoreCell(1, 3, 26, 15, 7);
  StoreCell(1, 4, 10, 3, 0);
  StoreCell(9, 9, 219, 31, 5);
  const Canvas drawn = canvas();
  Command("s", "pic");
  // Blanks the canvas first, so the equal layers below can only have come from the file.
  ResetCanvas(canvas());
  Command("l", "pic");
  EXPECT_EQ(canvas().glyphs, drawn.glyphs);
  EXPECT_EQ(canvas().foreCodes, drawn.foreCodes);
  EXPECT_EQ(canvas().backCodes, drawn.backCodes);
}

// The kept picture, which the end of the program compares with, moves to
// the canvas only with a save or a load that met no failure: anything else
// leaves it, so an unkept picture still counts as unkept.
TEST_F(PictureFileTest, OnlyASaveOrLoadWithoutAFailureKeepsThePicture) {
  struct Case {
    const char* name;
    std::string key;
    std::string file;
    HostOp failing;
    FailureCode code;  // kIllegalFunctionCall here: nothing is made to fail
    bool kept;
    std::vector<int> failures;
  };
  // Stands for "no failure" in the table, as none of the cases provokes this code.
  constexpr FailureCode kNone = FailureCode::kIllegalFunctionCall;
  const std::string glyphLine = Repeat(1920, 'g') + "\r\n";
  const Case cases[] = {
      {"a save", "s", "whole", HostOp::kWrite, kNone, true, {}},
      {"a save that cannot open",
       "s",
       "whole",
       HostOp::kOpenForWriting,
       FailureCode::kPathNotFound,
       false,
       {76, 52, 52, 52}},
      {"a save whose write fails",
       "s",
       "whole",
       HostOp::kWrite,
       FailureCode::kDiskFull,
       false,
       {61, 52, 52}},
      {"a save whose close fails",
       "s",
       "whole",
       HostOp::kClose,
       FailureCode::kDeviceIoError,
       false,
       {57}},
      {"a load", "l", "whole", HostOp::kReadLine, kNone, true, {}},
      {"a load of a missing file",
       "l",
       "whole",
       HostOp::kOpenForReading,
       FailureCode::kFileNotFound,
       false,
       {53, 52, 52, 52}},
      {"a load of a short file", "l", "short", HostOp::kReadLine, kNone, false, {62, 62}},
      {"an import", "i", "whole", HostOp::kReadLine, kNone, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures_.codes.clear();
    // Written afresh for each case because the save cases use the same name and overwrite it.
    host_.files["whole"] = glyphLine + Repeat(1920, 'k') + "\r\n" + Repeat(1920, 'd') + "\r\n";
    host_.files["short"] = glyphLine;
    // A picture drawn since the last one kept.
    state().keptCanvas.Keep(canvas());
    // Copied before the next cell is drawn, so that the kept picture and the canvas differ.
    // Otherwise a failed save that wrongly moved the kept picture would go unnoticed.
    const Canvas kept = canvas();
    MoveTo(3, 3);
    Dispatch("r");
    if (c.code != kNone) host_.FailNext(c.failing, c.code);
    Command(c.key, c.file);
    EXPECT_EQ(failures_.codes, c.failures);
    if (c.kept) {
      // For a save this is the picture just drawn; for a load it is the one read from the file.
      EXPECT_TRUE(state().keptCanvas.Holds(canvas()));
    } else {
      EXPECT_TRUE(state().keptCanvas.Holds(kept));
    }
    ResetCanvas(canvas());
  }
  failures_.codes.clear();
}

// The export has no line ends and no colours: 1920 bytes for a fresh canvas, with cell (2, 1) at
// offset 80.
TEST_F(PictureFileTest, ExportWritesTheGlyphLayerAlone) {
  MoveTo(2, 1);
  Dispatch("r");
  host_.files["out.txt"] = Repeat(4000, 'x');
  Command("x", "out.txt");
  std::string expected = Repeat(1920, ' ');
  expected[80] = static_cast<char>(219);
  EXPECT_EQ(host_.files["out.txt"], expected);
  EXPECT_EQ(LengthAnnounced(), 1920);
}

// On a real file: the export is a new file that takes the old one's place
// only at the close.
TEST_F(PictureFileTest, ExportReplacesARealFileAtItsClose) {
  std::string pattern = "/tmp/glyphsmith-export-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and `pattern`
  // holds the real folder name afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path out = dir / "out.txt";
  const std::string old = Repeat(4000, 'x');
  std::ofstream(out, std::ios::binary) << old;
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  const ino_t oldInode = st.st_ino;

  // What the file at `out` holds at the close, and which file it is.
  std::string contentAtClose;
  // Stays 0 if the name is gone at the close, and the comparison with the old inode then fails.
  ino_t inodeAtClose = 0;
  UnixHostFile real;
  HostFileAtClose host(real, [&] {
    contentAtClose = FileContents(out);
    struct stat atClose {};
    if (::stat(out.c_str(), &atClose) == 0) inodeAtClose = atClose.st_ino;
  });
  editor_.fileCommands = MakeFileCommands(host);
  MoveTo(2, 1);
  Dispatch("r");
  Command("x", out.string());

  EXPECT_EQ(contentAtClose, old) << "the old file changed before the close";
  EXPECT_EQ(inodeAtClose, oldInode);
  std::string expected = Repeat(1920, ' ');
  expected[80] = static_cast<char>(219);
  EXPECT_EQ(FileContents(out), expected);
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The old file still exists while the new one is written, so the new one cannot have been given
  // the same inode number.
  EXPECT_NE(st.st_ino, oldInode) << "written in place, not replaced";
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    entries.push_back(entry.path().filename().string());
  // A temporary left beside the export would appear here as a second entry.
  EXPECT_EQ(entries, std::vector<std::string>{"out.txt"});
  std::filesystem::remove_all(dir);
}

// An export writes one layer, so a failed open is followed by a single 52, where a save gives
// three.
TEST_F(PictureFileTest, AFailedExportOpenBringsTwoBars) {
  host_.FailNext(HostOp::kOpenForWriting, FailureCode::kBadFileName);
  Command("x", "bad");
  ExpectBars({{64, "creating file"}, {52, "writing to file"}});
}

}  // namespace
}  // namespace glyphsmith::testing
