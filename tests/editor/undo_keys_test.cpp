#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/paste_keys.h"
#include "dialogs/help_screen.h"
#include "editor/editor_fixture.h"
#include "editor/editor_session.h"
#include "editor/undo_commands.h"
#include "files/file_commands.h"
#include "support/fake_host_file.h"

namespace glyphsmith::testing {
namespace {

const std::string kAltZ = key::Extended(44);
const std::string kAltBackspace = key::Extended(14);
const std::string kAltY = key::Extended(21);

// A picture file as the program writes it, from each cell's glyph and colours.
std::string PictureFile(const std::function<int(int)>& glyph, const std::function<int(int)>& fore,
                        const std::function<int(int)>& back) {
  std::string g;
  std::string f;
  std::string b;
  for (int i = 0; i < 1920; ++i) {
    g += static_cast<char>(glyph(i));
    f += static_cast<char>(kColourCodeBase + fore(i));
    b += static_cast<char>(kColourCodeBase + back(i));
  }
  return g + "\r\n" + f + "\r\n" + b + "\r\n";
}

using Bars = std::vector<std::pair<int, std::string>>;

// The editor with the file commands over a fake host holding a few small
// pictures and texts; keys go through the main loop's handling, so that each
// becomes one step of the history.
class UndoKeysTest : public EditorTest {
 public:
  using EditorTest::MoveTo;
  using EditorTest::state;

  void Key(const std::string& key) {
    state().lastKey = key;
    HandleKey(editor_);
    EXPECT_FALSE(state().cellDrawn);
  }
  void Undo() { Key(kAltZ); }
  void Redo() { Key(kAltY); }
  // A file command with `name` typed at its prompt.
  void Command(const std::string& key, const std::string& name) {
    terminal_.Type(name);
    terminal_.Press(key::kEnter);
    Key(key);
  }

 protected:
  void SetUp() override {
    editor_.fileCommands = MakeFileCommands(host_);
    host_.files["letters"] = PictureFile([](int i) { return 'A' + i % 26; },
                                         [](int i) { return i % 32; }, [](int i) { return i % 8; });
    host_.files["blocks"] = PictureFile([](int i) { return i % 3 == 0 ? 219 : 176; },
                                        [](int) { return 12; }, [](int i) { return (i / 80) % 8; });
    host_.files["note"] = "undo me";
    host_.files["lines"] = "ab\r\ncd";
    failures_.onFailure = [this] {
      bars_.push_back({failures_.codes.back(), state().activityLabel});
    };
    editor_.history.Start(canvas());
  }

  // Bells reach the terminal with the next frame; a poll shows it.
  int Bells() {
    console_.PollKey();
    return terminal_.bells();
  }

  // Rows 1-24 show the canvas, every cell in its stored colours, and row 25
  // the title with the marks of the pen. Only for canvases without control
  // codes among the glyphs.
  void ExpectScreenShowsCanvas() {
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(Char(row, col), StoredGlyph(row, col)) << "(" << row << ", " << col << ")";
        ASSERT_EQ(Attr(row, col), AttrOf(ForeCode(row, col) - kColourCodeBase,
                                         BackCode(row, col) - kColourCodeBase))
            << "(" << row << ", " << col << ")";
      }
    }
    EXPECT_EQ(Char(25, 1), 'G');
    EXPECT_EQ(Char(25, 53), 'P');
    EXPECT_EQ(Char(25, 40), state().pen.typing == 1 ? 'T' : ' ');
    EXPECT_EQ(Char(25, 41), 223);
    EXPECT_EQ(Attr(25, 41), AttrOf(state().pen.foreground, state().pen.background));
    EXPECT_EQ(Char(25, 42), state().pen.brush);
    EXPECT_EQ(Attr(25, 42), AttrOf(14, 1));
    EXPECT_EQ(console_.screen().foreground(), state().pen.foreground);
    EXPECT_EQ(console_.screen().background(), state().pen.background);
  }

  FakeHostFile host_;
  Bars bars_;
};

void ExpectLayers(const Canvas& actual, const Canvas& expected) {
  EXPECT_EQ(actual.glyphs, expected.glyphs);
  EXPECT_EQ(actual.foreCodes, expected.foreCodes);
  EXPECT_EQ(actual.backCodes, expected.backCodes);
}

// One key's step, undone and redone: the layers come back each way, the
// cursor goes to the first cell the step changed (a load or an import leaves
// it where it is), and the pen, brush and typing mode stay as the key left them.
struct KeyCase {
  const char* name;
  std::function<void(UndoKeysTest&)> prepare;
  std::function<void(UndoKeysTest&)> act;
  std::optional<Position> firstCell;  // none: the cursor stays
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class UndoOneKeyTest : public UndoKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UndoOneKeyTest, GoesBackAndForthOverItsStep) {
  const KeyCase& c = GetParam();
  if (c.prepare) c.prepare(*this);
  const Canvas before = canvas();
  c.act(*this);
  const Canvas after = canvas();
  ASSERT_FALSE(before == after) << "the key changed nothing";
  const PenState pen = state().pen;

  for (const auto& [key, expected] :
       {std::pair{kAltZ, &before}, std::pair{kAltY, &after}, std::pair{kAltBackspace, &before}}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    const Position from = Cursor();
    Key(key);
    ExpectLayers(canvas(), *expected);
    EXPECT_EQ(Cursor(), c.firstCell.value_or(from));
    EXPECT_EQ(state().cursorMark, Cursor());
    EXPECT_EQ(state().pen.foreground, pen.foreground);
    EXPECT_EQ(state().pen.background, pen.background);
    EXPECT_EQ(state().pen.brush, pen.brush);
    EXPECT_EQ(state().pen.typing, pen.typing);
    ExpectScreenShowsCanvas();
  }
}

const KeyCase kKeyCases[] = {
    {"stamp",
     [](UndoKeysTest& t) {
       t.state().pen = {12, 3, 5, 0};
       t.MoveTo(5, 10);
     },
     [](UndoKeysTest& t) { t.Key("r"); }, Position{5, 10}},
    {"brush",
     [](UndoKeysTest& t) {
       t.state().pen = {2, 0, 6, 0};
       t.MoveTo(9, 1);
     },
     [](UndoKeysTest& t) { t.Key("C"); }, Position{9, 1}},
    {"stamp in column 80, the cursor having moved on to the next row",
     [](UndoKeysTest& t) { t.MoveTo(7, 80); }, [](UndoKeysTest& t) { t.Key("q"); },
     Position{7, 80}},
    {"stamp in the last cell", [](UndoKeysTest& t) { t.MoveTo(24, 80); },
     [](UndoKeysTest& t) { t.Key("e"); }, Position{24, 80}},
    {"typed character, typing mode staying on",
     [](UndoKeysTest& t) {
       t.Key("t");
       t.MoveTo(3, 3);
     },
     [](UndoKeysTest& t) { t.Key("s"); }, Position{3, 3}},
    {"blink toggle",
     [](UndoKeysTest& t) {
       t.MoveTo(6, 7);
       t.Key("a");
       t.Key(key::kLeft);
     },
     [](UndoKeysTest& t) { t.Key("b"); }, Position{6, 7}},
    {"paste in typing mode",
     [](UndoKeysTest& t) {
       t.Key("t");
       t.MoveTo(10, 5);
     },
     [](UndoKeysTest& t) { t.Key(console::PasteKey(true, "hi\rthere")); }, Position{10, 5}},
    // A paste longer than one key's piece is still one step; the short paste
    // just before it stays a step of its own.
    {"paste in several pieces, after another paste",
     [](UndoKeysTest& t) {
       t.Key("t");
       t.MoveTo(2, 3);
       t.Key(console::PasteKey(true, "ab"));
       t.MoveTo(4, 7);
     },
     [](UndoKeysTest& t) {
       t.Key(console::PasteKey(true, std::string(console::kPasteChunk, 'p')));
       t.Key(console::PasteKey(false, std::string(200, 'q')));
       t.Key(console::PasteKey(false, "\rend"));
     },
     Position{4, 7}},
    {"load", [](UndoKeysTest& t) { t.MoveTo(12, 34); },
     [](UndoKeysTest& t) { t.Command("l", "letters"); }, std::nullopt},
    {"load over a drawn picture",
     [](UndoKeysTest& t) {
       t.Key("r");
       t.MoveTo(20, 2);
     },
     [](UndoKeysTest& t) { t.Command("L", "blocks"); }, std::nullopt},
    {"import, which also resets the pen",
     [](UndoKeysTest& t) {
       t.state().pen.foreground = 4;
       t.Key("w");
     },
     [](UndoKeysTest& t) { t.Command("i", "note"); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(EachKey, UndoOneKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != '\0' && *p != ','; ++p) {
                             if ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) name += *p;
                           }
                           return name + std::to_string(param.index);
                         });

TEST_F(UndoKeysTest, KeysThatChangeNoCellLeaveNoStep) {
  MoveTo(4, 4);
  Key("z");
  for (const std::string& k : {key::kRight, key::kDown, std::string("g"), std::string("t"),
                               key::kEnter, key::kBackspace, key::kF5, std::string("y")}) {
    Key(k);
  }
  Command("s", "saved");  // a save reads the canvas and leaves it as it was
  MoveTo(15, 15);
  const int bells = Bells();
  Undo();
  EXPECT_EQ(Cursor(), (Position{4, 4})) << "the undo did not take back the stamp";
  EXPECT_EQ(StoredGlyph(4, 4), ' ');
  Undo();
  EXPECT_EQ(Bells(), bells + 1) << "a second step was there to undo";
}

TEST_F(UndoKeysTest, NothingToUndoOrRedoBeepsAndChangesNothing) {
  MoveTo(8, 8);
  state().pen.typing = 1;
  const console::PageCells screen = Screen();
  const Canvas before = canvas();
  int bells = Bells();
  for (const std::string& k : {kAltZ, kAltBackspace, kAltY}) {
    SCOPED_TRACE(::testing::PrintToString(k));
    Key(k);
    EXPECT_EQ(Bells(), ++bells);
    EXPECT_TRUE(Screen() == screen) << "the screen changed";
    ExpectLayers(canvas(), before);
    EXPECT_EQ(Cursor(), (Position{8, 8}));
    EXPECT_EQ(state().pen.typing, 1);
  }
}

// A beeping undo key is still a key: it sets the colours, the label and the
// mark as any key's dispatch does, so a dialog opened next comes back to the
// cursor, not to the cell the key before it worked on.
TEST_F(UndoKeysTest, NothingToUndoOrRedoStillMarksTheCursor) {
  for (const std::string& k : {kAltY, kAltZ, kAltBackspace}) {
    SCOPED_TRACE(::testing::PrintToString(k));
    MoveTo(1, 1);
    Key("a");
    ASSERT_EQ(Cursor(), (Position{1, 2}));
    editor_.history.Start(canvas());
    state().activityLabel = "waiting for keypress";
    console_.SetColors(14, 1);
    const int bells = Bells();
    Key(k);
    EXPECT_EQ(Bells(), bells + 1);
    EXPECT_EQ(state().activityLabel, "checking key input");
    EXPECT_EQ(console_.screen().foreground(), state().pen.foreground);
    EXPECT_EQ(console_.screen().background(), state().pen.background);
    terminal_.Later({"x"});
    ShowHelp(editor_);
    EXPECT_EQ(Cursor(), (Position{1, 2}));
    EXPECT_EQ(console_.PollKey(), "x") << "the key that closed the help";
  }
}

TEST_F(UndoKeysTest, ANewChangeAfterAnUndoEndsWhatCouldBeRedone) {
  Key("a");
  Key("z");
  Undo();
  Key("q");
  const Canvas now = canvas();
  const int bells = Bells();
  Redo();
  EXPECT_EQ(Bells(), bells + 1);
  ExpectLayers(canvas(), now);
  Undo();
  Undo();
  EXPECT_EQ(StoredGlyph(1, 1), ' ');
  EXPECT_EQ(StoredGlyph(1, 2), ' ');
}

// A malformed picture of three long lines of unequal lengths, 9 MiB in all:
// the load is too large a step to keep, so undo stops at it, and every stamp
// drawn on it is a step of its own that goes back by itself.
TEST_F(UndoKeysTest, StampsOnAPictureTooLargeToUndoAreEachUndone) {
  constexpr std::size_t kLine = std::size_t{3} << 20;
  host_.files["long"] = std::string(kLine, '#') + "\r" + std::string(kLine - 1, 'k') + "\r" +
                        std::string(kLine - 2, 'd') + "\r";
  Key("r");
  Command("l", "long");
  ASSERT_EQ(canvas().backCodes.size(), kLine - 2);
  const Canvas loaded = canvas();
  MoveTo(2, 78);
  const int stamps = 5;
  for (int k = 0; k < stamps; ++k)
    Key("q");
  for (int k = stamps - 1; k >= 0; --k) {
    SCOPED_TRACE("undoing stamp " + std::to_string(k + 1));
    const Position cell{static_cast<std::int16_t>(k < 3 ? 2 : 3),
                        static_cast<std::int16_t>(k < 3 ? 78 + k : k - 2)};
    ASSERT_EQ(StoredGlyph(cell.row, cell.col), 176);
    Undo();
    EXPECT_EQ(StoredGlyph(cell.row, cell.col), '#');
    EXPECT_EQ(Cursor(), cell);
  }
  EXPECT_TRUE(canvas() == loaded);
  const int bells = Bells();
  Undo();
  EXPECT_EQ(Bells(), bells + 1) << "the load, or the stamp before it, was undone";
  EXPECT_TRUE(canvas() == loaded);
  for (int k = 0; k < stamps; ++k)
    Redo();
  EXPECT_EQ(StoredGlyph(3, 2), 176);
  EXPECT_EQ(canvas().foreCodes.size(), kLine - 1);
}

// The error bar of a failed save taken away with Alt+Z: the save goes on with
// that key, which matches nothing there, and nothing is undone.
TEST_F(UndoKeysTest, AnUndoKeyThatTakesAnErrorBarAwayUndoesNothing) {
  MoveTo(2, 2);
  Key("r");
  host_.FailNext(HostOp::kOpenForWriting, FailureCode::kPathNotFound);
  const auto record = failures_.onFailure;
  failures_.onFailure = [&] {
    record();
    state().lastKey = kAltZ;
  };
  Command("s", "nowhere/pic");
  ExpectFailures({76, 52, 52, 52});
  EXPECT_EQ(StoredGlyph(2, 2), 219);
  EXPECT_EQ(editor_.history.undoSteps(), 1u);
  failures_.onFailure = record;
  Undo();
  EXPECT_EQ(StoredGlyph(2, 2), ' ');
}

// A glyph that the console takes as a control code (a line feed the import
// put in column 80) is drawn as a load of the same layers draws it.
TEST_F(UndoKeysTest, ThePictureIsDrawnAsALoadDrawsIt) {
  // The import leaves (1, 80), which the line feed's glyph never paints, in
  // 7 on 0; a load leaves it in the 14 on 1 of its cleared screen.
  Command("i", "lines");
  ASSERT_EQ(StoredGlyph(1, 80), 10);
  Command("s", "imported");
  MoveTo(5, 5);
  Key("r");
  Undo();
  const console::PageCells undone = Screen();
  Command("l", "imported");
  EXPECT_TRUE(Screen() == undone) << "the screen differs from the load's";
  EXPECT_EQ(Attr(1, 80), AttrOf(14, 1));
}

// A malformed picture leaves a colour layer short; restoring the layers is
// fine, drawing them fails as the load's drawing does, under the label of the
// key, and the redraw goes on.
TEST_F(UndoKeysTest, FailuresWhileRestoringAreShownAsUndoingOrRedoing) {
  host_.files["short"] = std::string(1920, 'x') + "\r\n" + std::string(100, 'k') + "\r\n" +
                         std::string(1920, 'd') + "\r\n";
  Command("l", "short");
  const std::size_t drawn = bars_.size();
  ASSERT_EQ(drawn, 1820u);
  EXPECT_EQ(bars_.back(), (std::pair<int, std::string>{5, "drawing image from memory"}));
  MoveTo(1, 1);
  Key("r");  // the recorded cell lies within the short layer
  ASSERT_EQ(bars_.size(), drawn);
  Undo();
  Redo();
  Bars expected(drawn, {5, "drawing image from memory"});
  expected.insert(expected.end(), 1820, {5, "undoing"});
  expected.insert(expected.end(), 1820, {5, "redoing"});
  std::vector<int> codes(expected.size(), 5);
  ExpectFailures(codes);
  EXPECT_EQ(bars_, expected);
  EXPECT_EQ(StoredGlyph(1, 1), 219);
  EXPECT_EQ(canvas().foreCodes.size(), 100u);
  EXPECT_EQ(Char(1, 1), 219) << "the redraw stopped at the failures";
  EXPECT_EQ(Char(24, 80), 'x');
}

// Random runs of the program's own keys. After every key the layers are
// noted; undoing all the way walks back through every picture the keys made,
// to the start, and redoing walks forward again to the end. The cursor follows
// the first cell each step changed, and stays put over loads and imports.
TEST_F(UndoKeysTest, UndoAndRedoWalkThroughEveryPictureOfARandomRun) {
  const std::vector<std::string> drawingKeys = {
      "a",      "z",        "q",        "w",         "e",
      "r",      "c",        " ",        "A",         "R",
      key::kUp, key::kDown, key::kLeft, key::kRight, key::kBackspace,
      "g",      "b",        "t",        key::kEnter};
  const std::vector<std::string> typingKeys = {
      "x", "s", "l", "7", "#", key::kEnter, key::kLeft, key::kBackspace, key::kDown, "b", "T"};
  const std::vector<std::string> pictures = {"letters", "blocks", "note", "missing"};

  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Each seed starts over from a blank picture with the start-up pen.
    ResetCanvas(canvas());
    state().pen = {};
    Command("i", "empty");  // a blank picture on screen, pen 7 on 0
    state().pen.foreground = static_cast<std::int16_t>(1 + seed % 15);
    state().pen.brush = static_cast<std::uint8_t>(1 + seed % 6);  // no control code
    editor_.history.Start(canvas());

    std::vector<Canvas> pictureAfter = {canvas()};
    std::vector<bool> whole = {false};  // whether the step into each picture was a load or import
    for (int k = 0; k < 80; ++k) {
      bool wholeKey = false;
      if (state().pen.typing == 1) {
        Key(typingKeys[pick(typingKeys.size())]);
      } else if (pick(10) == 0) {
        const std::string& name = pictures[pick(pictures.size())];
        wholeKey = true;
        Command(name == "note" || name == "missing" ? "i" : "l", name);
      } else {
        Key(drawingKeys[pick(drawingKeys.size())]);
      }
      if (canvas() != pictureAfter.back()) {
        pictureAfter.push_back(canvas());
        whole.push_back(wholeKey);
      }
    }
    const std::size_t steps = pictureAfter.size() - 1;
    ASSERT_GE(steps, 20u) << "too few keys changed the picture to say much";
    ASSERT_EQ(editor_.history.undoSteps(), steps);

    for (std::size_t at = steps; at > 0; --at) {
      SCOPED_TRACE("undoing into picture " + std::to_string(at - 1));
      const Position from = Cursor();
      Key(pick(2) == 0 ? kAltZ : kAltBackspace);
      ExpectLayers(canvas(), pictureAfter[at - 1]);
      ExpectScreenShowsCanvas();
      if (whole[at]) {
        EXPECT_EQ(Cursor(), from);
      } else {
        const Canvas& later = pictureAfter[at];
        const Canvas& earlier = pictureAfter[at - 1];
        std::size_t first = 0;
        while (later.glyphs[first] == earlier.glyphs[first] &&
               later.foreCodes[first] == earlier.foreCodes[first] &&
               later.backCodes[first] == earlier.backCodes[first]) {
          ++first;
        }
        EXPECT_EQ(Cursor(), (Position{static_cast<std::int16_t>(first / 80 + 1),
                                      static_cast<std::int16_t>(first % 80 + 1)}));
      }
      if (HasFailure()) return;
    }
    int bells = Bells();
    Undo();
    EXPECT_EQ(Bells(), ++bells);
    ExpectLayers(canvas(), pictureAfter.front());

    for (std::size_t at = 1; at <= steps; ++at) {
      SCOPED_TRACE("redoing into picture " + std::to_string(at));
      Redo();
      ExpectLayers(canvas(), pictureAfter[at]);
      ExpectScreenShowsCanvas();
      if (HasFailure()) return;
    }
    Redo();
    EXPECT_EQ(Bells(), ++bells);
    ExpectLayers(canvas(), pictureAfter.back());
    // Typing mode may be on: the next seed's import needs it off.
    Key(key::kEnter);
  }
}

}  // namespace
}  // namespace glyphsmith::testing
