#include "editor/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "errors/failure.h"

namespace glyphsmith::testing {
namespace {

using CanvasTest = EditorTest;

// Every cell different from its neighbours, with glyphs that are never
// control codes or 0 (which reads back as 32), in all 32 foregrounds and 8
// backgrounds.
void FillVaried(Canvas& canvas) {
  for (std::size_t i = 0; i < canvas.glyphs.size(); ++i) {
    canvas.glyphs[i] = static_cast<char>(32 + (i * 7) % 224);
    canvas.foreCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>((i * 5) % 32));
    canvas.backCodes[i] = static_cast<char>(kColourCodeBase + static_cast<int>((i * 3) % 8));
  }
}

TEST_F(CanvasTest, CellIndexCountsRowMajorFromOne) {
  const struct {
    int row, col, index;
  } cases[] = {{1, 1, 1}, {1, 80, 80}, {2, 1, 81}, {12, 40, 920}, {24, 80, 1920}};
  for (const auto& c : cases) {
    EXPECT_EQ(CellIndex(c.row, c.col), c.index) << "(" << c.row << ", " << c.col << ")";
  }
}

TEST_F(CanvasTest, AFreshCanvasIsBlankInSevenOnZero) {
  ASSERT_EQ(canvas().glyphs, std::string(1920, ' '));
  ASSERT_EQ(canvas().foreCodes, std::string(1920, static_cast<char>(107)));
  ASSERT_EQ(canvas().backCodes, std::string(1920, static_cast<char>(100)));
  for (int i = 1; i <= 1920; ++i) {
    ASSERT_EQ(StoredForeground(canvas(), i), 7) << "cell " << i;
    ASSERT_EQ(StoredBackground(canvas(), i), 0) << "cell " << i;
  }
}

// The canvas takes the glyph the screen shows, never the one meant.
TEST_F(CanvasTest, RecordingTakesTheGlyphFromTheScreen) {
  MoveTo(3, 5);
  console_.PutText("x");
  RecordCell(console_, canvas(), 3, 5, 21, 7);
  EXPECT_EQ(StoredGlyph(3, 5), 'x');
  EXPECT_EQ(ForeCode(3, 5), 121);
  EXPECT_EQ(BackCode(3, 5), 107);
  EXPECT_EQ(StoredForeground(canvas(), CellIndex(3, 5)), 21);
  EXPECT_EQ(StoredBackground(canvas(), CellIndex(3, 5)), 7);

  MoveTo(3, 5);
  console_.PutText(std::string(1, '\0'));  // shown as an empty cell, read back as 32
  RecordCell(console_, canvas(), 3, 5, 2, 1);
  EXPECT_EQ(StoredGlyph(3, 5), ' ');
  EXPECT_EQ(ForeCode(3, 5), 102);
  EXPECT_EQ(BackCode(3, 5), 101);

  MoveTo(3, 5);
  console_.PutText("z");
  RecordBlink(console_, canvas(), 3, 5, 18);
  EXPECT_EQ(StoredGlyph(3, 5), 'z');
  EXPECT_EQ(ForeCode(3, 5), 118);
  EXPECT_EQ(BackCode(3, 5), 101) << "the blink toggle keeps the background code";
  // The neighbour shows a blank, so only its colours can tell a write to it.
  EXPECT_EQ(ForeCode(3, 6), 107) << "a neighbour changed";
  EXPECT_EQ(BackCode(3, 6), 100) << "a neighbour changed";
}

// Each replacement is checked right before it is made, so what was replaced
// before the short layer stays replaced and nothing after it happens.
TEST_F(CanvasTest, RecordingBeyondAShortLayerFailsAfterTheEarlierReplacements) {
  constexpr int kMissing = -1;  // the short layer has no such cell
  struct ShortCase {
    const char* name;
    std::string Canvas::*shortLayer;
    bool blink;
    int glyph, foreCode, backCode;
    bool fails;
  };
  const std::vector<ShortCase> cases = {
      {"short glyphs", &Canvas::glyphs, false, kMissing, 107, 100, true},
      {"short foreground codes", &Canvas::foreCodes, false, 'x', kMissing, 100, true},
      {"short background codes", &Canvas::backCodes, false, 'x', 121, kMissing, true},
      {"blink, short foreground codes", &Canvas::foreCodes, true, 'x', kMissing, 100, true},
      {"blink, short background codes", &Canvas::backCodes, true, 'x', 121, kMissing, false},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFailures failures;
    ScopedFailureHandler scope(failures);
    ResetCanvas(canvas());
    MoveTo(1, 20);
    console_.PutText("x");
    (canvas().*c.shortLayer).resize(10);
    RunStep([&] {
      if (c.blink) {
        RecordBlink(console_, canvas(), 1, 20, 21);
      } else {
        RecordCell(console_, canvas(), 1, 20, 21, 6);
      }
    });
    EXPECT_EQ(failures.codes, c.fails ? std::vector<int>{5} : std::vector<int>{});
    if (c.glyph != kMissing) {
      EXPECT_EQ(StoredGlyph(1, 20), c.glyph);
    }
    if (c.foreCode != kMissing) {
      EXPECT_EQ(ForeCode(1, 20), c.foreCode);
    }
    if (c.backCode != kMissing) {
      EXPECT_EQ(BackCode(1, 20), c.backCode);
    }
    EXPECT_EQ((canvas().*c.shortLayer).size(), 10u) << "a layer changed its length";
  }
}

TEST_F(CanvasTest, ReadingAColourBeyondAShortLayerFails) {
  canvas().foreCodes.resize(10);
  canvas().backCodes.resize(20);
  EXPECT_EQ(StoredForeground(canvas(), 10), 7);
  EXPECT_EQ(StoredBackground(canvas(), 20), 0);
  for (auto read : {+[](const Canvas& c) { return StoredForeground(c, 11); },
                    +[](const Canvas& c) { return StoredBackground(c, 21); }}) {
    try {
      read(canvas());
      ADD_FAILURE() << "a read beyond the layer's end must fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 5);
    }
  }
}

TEST_F(CanvasTest, DrawCanvasPaintsEveryCellInItsColoursWithoutScrolling) {
  FillVaried(canvas());
  const console::PageCells before = Screen();
  MoveTo(1, 1);
  DrawCanvas(console_, canvas());
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::size_t i = Offset(row, col);
      const int fg = static_cast<unsigned char>(canvas().foreCodes[i]) - 100;
      const int bg = static_cast<unsigned char>(canvas().backCodes[i]) - 100;
      ASSERT_EQ(Char(row, col), static_cast<unsigned char>(canvas().glyphs[i]))
          << "(" << row << ", " << col << ")";
      ASSERT_EQ(Attr(row, col), AttrOf(fg, bg)) << "(" << row << ", " << col << ")";
    }
  }
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(CellAt(Screen(), 25, col), CellAt(before, 25, col));
  }
  EXPECT_EQ(console_.screen().rawCursorRow(), 24);
  EXPECT_EQ(console_.screen().rawCursorCol(), 81) << "the last cell leaves its wrap pending";
  EXPECT_EQ(console_.screen().foreground(), StoredForeground(canvas(), 1920));
  EXPECT_EQ(console_.screen().background(), StoredBackground(canvas(), 1920));
}

TEST_F(CanvasTest, DrawCanvasWritesNothingForMissingGlyphs) {
  canvas().glyphs.assign(1920, 'M');
  MoveTo(1, 1);
  DrawCanvas(console_, canvas());
  canvas().glyphs.assign(10, 'a');
  MoveTo(1, 1);
  DrawCanvas(console_, canvas());
  for (int col = 1; col <= 10; ++col)
    EXPECT_EQ(Char(1, col), 'a') << "column " << col;
  EXPECT_EQ(Char(1, 11), 'M');
  EXPECT_EQ(Char(24, 80), 'M');
  EXPECT_EQ(Cursor(), (Position{1, 11}));
}

// A glyph that is a control code is written as any text is, so it acts rather
// than shows: the bell moves nothing and the cells after it come one column
// early; code 28 skips its cell, which keeps what the screen showed.
TEST_F(CanvasTest, DrawCanvasLetsControlCodeGlyphsActAsTheyDoInText) {
  struct Case {
    int code;
    int shownAt3, shownAt4, shownAt2480;
    int bells;
  };
  const Case cases[] = {
      {7, 'h', 'g', ' ', 1},
      {28, ' ', 'h', 'g', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    console_.ClearScreen();
    canvas().glyphs.assign(1920, 'g');
    canvas().glyphs[2] = static_cast<char>(c.code);
    canvas().glyphs[3] = 'h';
    const int bellsBefore = terminal_.bells();
    MoveTo(1, 1);
    DrawCanvas(console_, canvas());
    EXPECT_EQ(Char(1, 2), 'g');
    EXPECT_EQ(Char(1, 3), c.shownAt3);
    EXPECT_EQ(Char(1, 4), c.shownAt4);
    EXPECT_EQ(Char(24, 80), c.shownAt2480);
    EXPECT_EQ(Char(1, 1), 'g') << "the picture scrolled";
    console_.PollKey();
    EXPECT_EQ(terminal_.bells() - bellsBefore, c.bells);
  }
}

// A cell whose colours cannot be set reports code 5 and still gets its glyph,
// in the colours left current; the loop goes on with the next cell.
TEST_F(CanvasTest, DrawCanvasReportsBadColoursAndGoesOn) {
  canvas().glyphs.assign(1920, 'g');
  canvas().foreCodes.assign(1920, static_cast<char>(104));
  canvas().backCodes.assign(1920, static_cast<char>(102));
  canvas().foreCodes[0] = static_cast<char>(200);  // colour 100: outside the console's range
  canvas().backCodes.resize(5);
  console_.SetColors(3, 1);
  MoveTo(1, 1);
  DrawCanvas(console_, canvas());
  ExpectFailures(std::vector<int>(1 + 1915, 5));
  EXPECT_EQ(Char(1, 1), 'g');
  EXPECT_EQ(Attr(1, 1), AttrOf(3, 1)) << "the cell keeps the colours current before it";
  EXPECT_EQ(Attr(1, 2), AttrOf(4, 2));
  EXPECT_EQ(Attr(1, 6), AttrOf(4, 2)) << "beyond the short layer the last colours go on";
  EXPECT_EQ(Char(24, 80), 'g');
  EXPECT_EQ(Attr(24, 80), AttrOf(4, 2));
}

}  // namespace
}  // namespace glyphsmith::testing
