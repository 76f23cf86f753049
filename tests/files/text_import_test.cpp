#include "files/text_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_pages.h"
#include "dialogs/error_trap.h"
#include "editor/editor_fixture.h"
#include "errors/failure.h"
#include "files/text_export.h"
#include "support/fake_host_file.h"
#include "support/host_file_at_close.h"

namespace glyphsmith::testing {
namespace {

constexpr int kNewLine = 10;
constexpr std::size_t kCells = static_cast<std::size_t>(kCanvasCells);

// A glyph expected in the canvas; every cell not named is a blank.
struct Mark {
  int row;
  int col;
  int glyph;
};

std::vector<Mark> Text(int row, int col, std::string_view text) {
  std::vector<Mark> marks;
  for (char c : text)
    marks.push_back({row, col++, static_cast<unsigned char>(c)});
  return marks;
}

std::vector<Mark> Join(std::initializer_list<std::vector<Mark>> parts) {
  std::vector<Mark> all;
  for (const std::vector<Mark>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Layer(const std::vector<Mark>& marks) {
  std::string layer(kCells, ' ');
  for (const Mark& m : marks)
    layer[static_cast<std::size_t>(CellIndex(m.row, m.col) - 1)] = static_cast<char>(m.glyph);
  return layer;
}

// Names the first cells that differ, so a drifted row reads as a position.
::testing::AssertionResult SameCells(std::string_view got, std::string_view want) {
  if (got.size() != kCells) return ::testing::AssertionFailure() << "layer of " << got.size();
  int shown = 0;
  auto failure = ::testing::AssertionFailure();
  for (std::size_t i = 0; i < kCells && shown < 5; ++i) {
    if (got[i] == want[i]) continue;
    const int cell = static_cast<int>(i);
    failure << "cell (" << cell / kCanvasCols + 1 << ", " << cell % kCanvasCols + 1 << ") holds "
            << static_cast<int>(static_cast<unsigned char>(got[i])) << ", want "
            << static_cast<int>(static_cast<unsigned char>(want[i])) << "; ";
    ++shown;
  }
  return shown == 0 ? ::testing::AssertionSuccess() : failure;
}

::testing::AssertionResult SamePage(const console::PageCells& got, const console::PageCells& want) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col) {
      const auto i = static_cast<std::size_t>(console::CellOffset(row, col));
      if (got[i] == want[i]) continue;
      return ::testing::AssertionFailure()
             << "(" << row << ", " << col << ") holds " << int{got[i].ch} << "/" << int{got[i].attr}
             << ", want " << int{want[i].ch} << "/" << int{want[i].attr};
    }
  }
  return ::testing::AssertionSuccess();
}

std::string Cycled(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

// A file as large as the host can report (INT32_MAX and beyond), whose bytes
// are made up as they are asked for; it notes the largest read.
class EndlessFile final : public HostFile {
 public:
  static char ByteAt(std::int64_t offset) { return static_cast<char>('a' + offset % 23); }

  bool lengthFailsOnce = false;
  std::size_t largestRead = 0;

  void OpenForWriting(std::string_view, WriteMode, std::int64_t) override { Unused(); }
  void OpenForReading(std::string_view) override { Unused(); }
  void OpenForRawAccess(std::string_view) override { open_ = true; }
  void Write(std::string_view) override { Unused(); }
  std::string ReadLine() override { Unused(); }
  std::int32_t Length() override {
    if (std::exchange(lengthFailsOnce, false)) Fail(FailureCode::kDeviceIoError);
    return INT32_MAX;
  }
  std::string ReadBytes(std::int64_t offset, std::size_t count) override {
    largestRead = std::max(largestRead, count);
    // A read this large already fails the test; it is not served in full.
    std::string bytes;
    for (std::size_t i = 0; i < std::min(count, 4 * kCells); ++i)
      bytes += ByteAt(offset + static_cast<std::int64_t>(i));
    return bytes;
  }
  void Close() override { open_ = false; }
  void Abandon() noexcept override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  [[noreturn]] static void Unused() { Fail(FailureCode::kBadFileNameOrNumber); }
  bool open_ = false;
};

// What the pages hold at the close, while the layout page is still the one
// written.
struct PagesAtClose {
  console::PageCells shown{};
  console::PageCells layout{};
  int activePage = -1;
  int visualPage = -1;

  void Note(const console::Console& console) {
    shown = console.screen().page(console::kShownPage);
    layout = console.screen().page(console::kDialogPage);
    activePage = console.screen().activePage();
    visualPage = console.screen().visualPage();
  }
};

// The editor with an old picture: an "X" in 12 on 2 at (3, 4) on the screen
// and in the canvas, "OLD" on screen row 10; the cursor on (6, 9).
class TextImportTest : public EditorTest {
 protected:
  void SetUp() override {
    PaintOldPicture();
    state().cursorMark = {6, 9};
  }

  void PaintOldPicture() {
    console_.SetColors(12, 2);
    MoveTo(3, 4);
    console_.PutText("X");
    StoreCell(3, 4, 'X', 12, 2);
    MoveTo(10, 5);
    console_.PutText("OLD");
    console_.SetColors(state().pen.foreground, state().pen.background);
    MoveTo(6, 9);
  }

  // Answers the prompt with `name` and Enter, then runs the import.
  void Import(HostFile& file, const std::string& name = "pic") {
    terminal_.Type(name);
    terminal_.Press(key::kEnter);
    ImportText(editor_, file);
  }
  void Import(const std::string& content) {
    host_.files["pic"] = content;
    Import(host_);
  }

  void ExpectPlainColours() {
    EXPECT_EQ(canvas().foreCodes, std::string(kCells, static_cast<char>(107)));
    EXPECT_EQ(canvas().backCodes, std::string(kCells, static_cast<char>(100)));
  }

  FakeHostFile host_;
};

TEST_F(TextImportTest, LinesBecomeRowsWhicheverLineEndTheyUse) {
  const std::string line80(80, 'a');
  struct Case {
    std::string what;
    std::string text;
    std::vector<Mark> marks;
  };
  const std::vector<Case> cases = {
      {"CR LF", "ABCDE\r\nFGHIJ",
       Join({Text(1, 1, "ABCDE"), {{1, 80, kNewLine}}, Text(2, 1, "FGHIJ")})},
      {"lone LF", "ABCDE\nFGHIJ",
       Join({Text(1, 1, "ABCDE"), {{1, 80, kNewLine}}, Text(2, 1, "FGHIJ")})},
      {"trailing LF", "ABCDE\nFGHIJ\n",
       Join({Text(1, 1, "ABCDE"), {{1, 80, kNewLine}}, Text(2, 1, "FGHIJ"), {{2, 80, kNewLine}}})},
      {"empty lines of both kinds", "\r\n\nA",
       Join({{{1, 80, kNewLine}, {2, 80, kNewLine}}, Text(3, 1, "A")})},
      {"LF first", "\nA", Join({{{1, 80, kNewLine}}, Text(2, 1, "A")})},
      // The cursor reads column 1 of the next row after 80 characters.
      {"80 characters, CR LF", line80 + "\r\nb",
       Join({Text(1, 1, line80), {{2, 80, kNewLine}}, Text(3, 1, "b")})},
      {"80 characters, LF", line80 + "\nb",
       Join({Text(1, 1, line80), {{2, 80, kNewLine}}, Text(3, 1, "b")})},
      // The tab is one cell but moves the page-1 cursor to column 9.
      {"tab", "a\tb\r\nc", Join({Text(1, 1, "a\tb"), {{1, 74, kNewLine}, {1, 75, 'c'}}})},
      {"tab, LF", "a\tb\nc", Join({Text(1, 1, "a\tb"), {{1, 74, kNewLine}, {1, 75, 'c'}}})},
      // A lone CR is one cell and a line break on page 1.
      {"lone CR", "ab\rcd\r\ne", Join({Text(1, 1, "ab\rcd"), {{2, 3, kNewLine}, {2, 4, 'e'}}})},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Import(c.text);
    EXPECT_TRUE(SameCells(canvas().glyphs, Layer(c.marks)));
    ExpectPlainColours();
    EXPECT_EQ(host_.files["pic"], c.text) << "the source is never changed";
  }
  EXPECT_EQ(host_.CallLog().front(), "OpenForRawAccess pic");
}

TEST_F(TextImportTest, TheNewPictureIsDrawnIn7On0AndThePenFollows) {
  state().pen.foreground = 20;
  state().pen.background = 3;
  state().pen.brush = 5;
  console_.SetColors(20, 3);
  Import("ABCDE\r\nFGHIJ");

  EXPECT_EQ(state().pen.foreground, 7);
  EXPECT_EQ(state().pen.background, 0);
  EXPECT_EQ(state().pen.brush, 5);
  EXPECT_EQ(state().pen.typing, 0);
  const console::PageCells& screen = Screen();
  std::string row1;
  for (int col = 1; col <= 6; ++col)
    row1 += static_cast<char>(CellAt(screen, 1, col).ch);
  EXPECT_EQ(row1, "ABCDE ");
  EXPECT_EQ(CellAt(screen, 2, 1).ch, 'F');
  EXPECT_EQ(CellAt(screen, 3, 4).ch, ' ') << "the old picture is gone";
  for (int row = 1; row <= kCanvasRows; ++row)
    for (int col = 1; col <= kCanvasCols; ++col)
      ASSERT_EQ(CellAt(screen, row, col).attr, 7) << row << ", " << col;
  EXPECT_EQ(CellAt(screen, 25, 1).ch, static_cast<unsigned char>(statusTitle[0]));
  EXPECT_EQ(CellAt(screen, 25, 1).attr, AttrOf(14, 1));
  EXPECT_EQ(CellAt(screen, 25, 41).ch, 223);
  EXPECT_EQ(CellAt(screen, 25, 41).attr, 7);
  EXPECT_EQ(CellAt(screen, 25, 42).ch, 5);
  EXPECT_EQ(Cursor(), (Position{6, 9}));
  EXPECT_TRUE(console_.screen().cursorVisible());
  EXPECT_EQ(console_.screen().foreground(), 7);
  EXPECT_EQ(console_.screen().background(), 0);
  EXPECT_EQ(console_.screen().activePage(), 0);
  EXPECT_EQ(state().activityLabel, "UNKNOWN");
}

TEST_F(TextImportTest, AnEmptyNameTouchesNoFileAndKeepsThePicture) {
  const Canvas before = canvas();
  const console::PageCells screenBefore = Screen();
  terminal_.Press(key::kEnter);
  ImportText(editor_, host_);
  EXPECT_TRUE(host_.calls().empty());
  EXPECT_EQ(canvas().glyphs, before.glyphs);
  EXPECT_EQ(canvas().foreCodes, before.foreCodes);
  EXPECT_TRUE(SamePage(Screen(), screenBefore));
  EXPECT_EQ(state().activityLabel, "UNKNOWN");
}

// Control codes move the hidden page's cursor while the shown page keeps the
// old picture under "Importing..." and the prompt bar. After "abc" CR LF the
// second line "ABCDE" leaves the page-1 cursor on (2, 6) and the counter at
// 86; the code takes cell 86, and the row end that follows counts from where
// the code left the cursor.
TEST_F(TextImportTest, ControlCodesActOnTheHiddenPageOnly) {
  struct Case {
    int code;
    int newLineCell;  // where the line feed after the code lands
    int zRow;         // where the "Z" after it lands on page 1
    int zCol;
  };
  const Case cases[] = {
      {7, 161, 3, 1},   // bell: the cursor stays
      {9, 158, 3, 1},   // tab to column 9
      {11, 166, 2, 1},  // home
      {12, 166, 2, 1},  // clear and home
      {28, 160, 3, 1},  // right
      {29, 162, 3, 1},  // left
      {30, 161, 2, 1},  // up a row, same column
      {31, 161, 4, 1},  // down a row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text = "abc\r\nABCDE" + std::string(1, static_cast<char>(c.code)) + "\r\nZ";
    host_.files["pic"] = text;
    PaintOldPicture();
    PagesAtClose spy;
    HostFileAtClose file(host_, [&] { spy.Note(console_); });
    const int bellsBefore = terminal_.bells();
    Import(file);

    std::string want = Layer(
        Join({Text(1, 1, "abc"), {{1, 80, kNewLine}}, Text(2, 1, "ABCDE"), {{2, 6, c.code}}}));
    want[static_cast<std::size_t>(c.newLineCell - 1)] = static_cast<char>(kNewLine);
    want[static_cast<std::size_t>(c.newLineCell)] = 'Z';
    EXPECT_TRUE(SameCells(canvas().glyphs, want));

    EXPECT_EQ(spy.activePage, console::kDialogPage);
    EXPECT_EQ(spy.visualPage, console::kShownPage);
    EXPECT_EQ(CellAt(spy.layout, c.zRow, c.zCol).ch, 'Z');
    EXPECT_EQ(CellAt(spy.layout, 10, 5).ch, c.code == 12 ? ' ' : 'O')
        << "page 1 is cleared only by the code";
    // The last frame shown is the prompt's, just before Enter: page 0 differs
    // from it only by "Importing..." in 14 on 0.
    console::PageCells wantShown = terminal_.shownCells();
    for (int col = 1; col <= 12; ++col) {
      console::Cell& cell = wantShown[static_cast<std::size_t>(console::CellOffset(1, col))];
      cell = {static_cast<std::uint8_t>(
                  std::string_view("Importing...")[static_cast<std::size_t>(col - 1)]),
              static_cast<std::uint8_t>(AttrOf(14, 0))};
    }
    EXPECT_TRUE(SamePage(spy.shown, wantShown));

    terminal_.Press("z");
    console_.PollKey();  // brings the bells rung since the prompt to the terminal
    // A 7 rings once on page 1 and once more when the redraw writes the stored 7.
    EXPECT_EQ(terminal_.bells() - bellsBefore, c.code == 7 ? 2 : 0);
  }
}

TEST_F(TextImportTest, FailuresShowTheirBarsAndTheImportGoesOn) {
  const std::string short10 = "ABCDE\r\nFGH";
  const std::string shortLayer =
      Layer(Join({Text(1, 1, "ABCDE"), {{1, 80, kNewLine}}, Text(2, 1, "FGH")}));
  struct Case {
    std::string what;
    std::string content;
    std::function<void(FakeHostFile&)> arrange;
    std::vector<int> codes;
    std::vector<std::string> labels;
    std::vector<std::string> calls;
    std::string glyphs;
  };
  const std::vector<Case> cases = {
      {"the open fails",
       short10,
       [](FakeHostFile& f) { f.FailNext(HostOp::kOpenForRawAccess, FailureCode::kPathNotFound); },
       {76, 52, 52, 52},
       {"opening file", "rearranging memory", "rearranging memory", "reading from file"},
       {"OpenForRawAccess pic -> 76", "Length -> 52", "Length -> 52", "ReadBytes 1920 at 0 -> 52",
        "Close"},
       std::string(kCells, ' ')},
      // The length test fails, so step 9 asks again and sizes the buffer.
      {"the length query fails",
       short10,
       [](FakeHostFile& f) { f.FailNext(HostOp::kLength, FailureCode::kDeviceIoError); },
       {57},
       {"rearranging memory"},
       {"OpenForRawAccess pic", "Length -> 57", "Length", "ReadBytes 10 at 0", "Close"},
       shortLayer},
      {"the length query and then the read fail",
       short10,
       [](FakeHostFile& f) {
         f.FailNext(HostOp::kLength, FailureCode::kDeviceIoError);
         f.FailNext(HostOp::kReadBytes, FailureCode::kDeviceIoError);
       },
       {57, 57},
       {"rearranging memory", "reading from file"},
       {"OpenForRawAccess pic", "Length -> 57", "Length", "ReadBytes 10 at 0 -> 57", "Close"},
       Layer({{1, 1, 0},
              {1, 2, 0},
              {1, 3, 0},
              {1, 4, 0},
              {1, 5, 0},
              {1, 6, 0},
              {1, 7, 0},
              {1, 8, 0},
              {1, 9, 0},
              {1, 10, 0}})},
      {"a long file's read fails",
       Cycled(3000),
       [](FakeHostFile& f) { f.FailNext(HostOp::kReadBytes, FailureCode::kPermissionDenied); },
       {70},
       {"reading from file"},
       {"OpenForRawAccess pic", "Length", "ReadBytes 1920 at 0 -> 70", "Close"},
       std::string(kCells, ' ')},
      {"the close fails",
       short10,
       [](FakeHostFile& f) { f.FailNext(HostOp::kClose, FailureCode::kDeviceIoError); },
       {57},
       {"closing file"},
       {"OpenForRawAccess pic", "Length", "Length", "ReadBytes 10 at 0", "Close -> 57"},
       shortLayer},
  };
  std::vector<std::string> labels;
  failures_.onFailure = [&] { labels.push_back(state().activityLabel); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreCell(3, 4, 'X', 12, 2);
    state().pen.foreground = 3;
    FakeHostFile file;
    file.files["pic"] = c.content;
    c.arrange(file);
    Import(file);
    EXPECT_EQ(failures_.codes, c.codes);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(file.CallLog(), c.calls);
    EXPECT_TRUE(SameCells(canvas().glyphs, c.glyphs));
    ExpectPlainColours();
    EXPECT_EQ(state().pen.foreground, 7);
    EXPECT_EQ(state().activityLabel, "UNKNOWN");
    EXPECT_EQ(file.files["pic"], c.content);
    failures_.codes.clear();
    labels.clear();
  }
}

TEST_F(TextImportTest, AMissingNameIsCreatedEmptyAndGivesABlankPicture) {
  Import(host_, "new");
  EXPECT_TRUE(host_.files.contains("new"));
  EXPECT_EQ(host_.files["new"], "");
  EXPECT_TRUE(SameCells(canvas().glyphs, std::string(kCells, ' ')));
  ExpectPlainColours();
}

// The close fails while page 1 is the page written: the real trap puts its bar
// on the page shown, over "Importing...", and the layout is not disturbed.
TEST_F(TextImportTest, ABarWhileTheLayoutPageIsWrittenIsShown) {
  ErrorTrap trap(editor_);
  ArmErrorTrap(trap);
  host_.files["pic"] = "ABCDE\r\nFGHIJ";
  host_.FailNext(HostOp::kClose, FailureCode::kDeviceIoError);
  terminal_.Type("pic");
  terminal_.Press(key::kEnter);
  terminal_.Press("z");  // takes the bar away
  ImportText(editor_, host_);

  const console::PageCells& atBar = terminal_.shownCells();
  std::string barText;
  for (int col = 2; col <= 37; ++col)
    barText += static_cast<char>(CellAt(atBar, 24, col).ch);
  EXPECT_EQ(barText, "An error occured while closing file.");
  EXPECT_EQ(CellAt(atBar, 1, 1).ch, 'I');
  EXPECT_EQ(CellAt(atBar, 3, 4).ch, 'X');
  EXPECT_EQ(terminal_.pendingPresses(), 0u);

  EXPECT_TRUE(
      SameCells(canvas().glyphs,
                Layer(Join({Text(1, 1, "ABCDE"), {{1, 80, kNewLine}}, Text(2, 1, "FGHIJ")}))));
  EXPECT_EQ(CellAt(Screen(), 2, 1).ch, 'F');
  EXPECT_EQ(CellAt(Screen(), 24, 2).ch, ' ') << "the bar is gone";
  EXPECT_EQ(CellAt(console_.screen().page(console::kDialogPage), 24, 2).ch, ' ')
      << "the bar never reached the layout page";
  EXPECT_EQ(console_.screen().activePage(), 0);
}

// Only the first bytes are ever asked for, even from a file the host can only
// report as INT32_MAX long, and even when its length is found only when step 9
// asks again.
TEST_F(TextImportTest, OnlyAFilesFirstBytesAreReadAndLaidOut) {
  const std::string bytes = Cycled(5000);
  for (std::size_t size : {std::size_t{1920}, std::size_t{5000}}) {
    SCOPED_TRACE(size);
    FakeHostFile file;
    file.files["pic"] = bytes.substr(0, size);
    Import(file);
    std::string want = bytes.substr(0, kCells);
    want.back() = ' ';
    EXPECT_TRUE(SameCells(canvas().glyphs, want));
    EXPECT_EQ(file.CallLog()[2], "ReadBytes 1920 at 0");
  }
  for (bool lengthFailsOnce : {false, true}) {
    SCOPED_TRACE(lengthFailsOnce);
    EndlessFile file;
    file.lengthFailsOnce = lengthFailsOnce;
    Import(file);
    std::string want(kCells, ' ');
    for (std::size_t i = 0; i + 1 < kCells; ++i)
      want[i] = EndlessFile::ByteAt(static_cast<std::int64_t>(i));
    EXPECT_TRUE(SameCells(canvas().glyphs, want));
    EXPECT_LE(file.largestRead, lengthFailsOnce ? 2 * kCells : kCells);
    EXPECT_EQ(failures_.codes, lengthFailsOnce ? std::vector<int>{57} : std::vector<int>{});
    failures_.codes.clear();
  }
}

// What the export writes comes back in cells 1-1919, whatever its line feeds
// and control codes do to the page-1 cursor, as long as no carriage return
// directly precedes a line feed: a file of exactly 1920 bytes is laid out
// without the Unix-line-end rule.
TEST_F(TextImportTest, AnExportedLayerImportsBackUnchanged) {
  std::string everyByte(kCells, ' ');
  for (std::size_t i = 0; i < kCells; ++i)
    everyByte[i] = static_cast<char>((i * 37 + 11) % 256);  // 13 is never followed by 10
  // Line feeds first, after a tab, after a lone carriage return, in the middle
  // of rows and in the last two cells; carriage returns before other bytes.
  std::string odd(kCells, 'o');
  const auto put = [&odd](int row, int col, std::string_view bytes) {
    odd.replace(static_cast<std::size_t>(CellIndex(row, col) - 1), bytes.size(), bytes);
  };
  put(1, 1, "\nab\t\ncd\n\n\r\rx\t\t\n");
  put(2, 40, "\n\x0b\n\x1d\n\x0c\n\r");
  put(3, 79, "\t\n\n");
  put(24, 79, "\n\n");
  Import(std::string(79, 'w') + "\r\r\nab\tc\x1f\x0b" + "d\re\n\nf\x0c" + std::string(100, 'g') +
         "\r\n" + std::string(80, 'h') + "\n\x1d\x1e" + "\x07z\n");
  const std::string importMade = canvas().glyphs;
  ASSERT_NE(importMade.find('\n'), std::string::npos);

  for (const std::string& layer : {everyByte, odd, importMade}) {
    ASSERT_EQ(layer.find("\r\n"), std::string::npos);
    canvas().glyphs = layer;
    terminal_.Type("out");
    terminal_.Press(key::kEnter);
    ExportText(editor_, host_);
    ASSERT_EQ(host_.files["out"], layer);
    Import(host_, "out");
    std::string want = layer;
    want.back() = ' ';
    EXPECT_TRUE(SameCells(canvas().glyphs, want));
    ExpectPlainColours();
  }
}

// Only a file found to be exactly 1920 bytes long, by the length query or by
// its repeat when the first failed, goes without the Unix-line-end rule; a
// length that cannot be found keeps it.
TEST_F(TextImportTest, ALoneLineFeedEndsItsRowUnlessTheFileIsAnExportsLength) {
  const auto file = [](std::size_t size) {
    std::string bytes = "ab\ncd";
    bytes.resize(size, 'z');
    return bytes;
  };
  // Cells 1-1919 from the bytes laid out, cell 1920 a blank.
  const auto laidOut = [](std::string cells) {
    cells.resize(kCells - 1, ' ');
    return cells + ' ';
  };
  const auto ended = [&](std::size_t size) {
    return laidOut("ab" + std::string(77, ' ') + "\n" + file(size).substr(3));
  };
  const auto ordinary = [&](std::size_t size) { return laidOut(file(size)); };
  struct Case {
    std::string what;
    std::size_t size;
    int failedLengths;  // how many length queries fail
    std::string glyphs;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"1919 bytes", 1919, 0, ended(1919), {}},
      {"1920 bytes", 1920, 0, ordinary(1920), {}},
      {"1921 bytes", 1921, 0, ended(1921), {}},
      {"1920 bytes, found at the repeat", 1920, 1, ordinary(1920), {57}},
      {"1920 bytes, never found", 1920, 2, ended(1920), {57, 57}},
      {"1919 bytes, found at the repeat", 1919, 1, ended(1919), {57}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHostFile host;
    host.files["pic"] = file(c.size);
    for (int n = 1; n <= c.failedLengths; ++n)
      host.FailOn(HostOp::kLength, n, FailureCode::kDeviceIoError);
    Import(host);
    EXPECT_EQ(failures_.codes, c.codes);
    failures_.codes.clear();
    EXPECT_TRUE(SameCells(canvas().glyphs, c.glyphs));
  }
}

// Blanks counted from a cursor that a code moved back carry the layer past
// 1920 characters; it is cut back to exactly 1920. Here a Home leaves the
// page-1 cursor in column 1 with the counter at 1918, so the row end adds 79
// blanks.
TEST_F(TextImportTest, ALayerCarriedPastTheLastCellIsCutTo1920) {
  Import(std::string(1916, 'a') + "\x0b\r\nzz");
  EXPECT_TRUE(SameCells(canvas().glyphs, std::string(1916, 'a') + "\x0b   "));
  ExpectPlainColours();
}

}  // namespace
}  // namespace glyphsmith::testing
