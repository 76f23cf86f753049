#include "editor/undo_history.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "editor/canvas.h"
#include "errors/failure.h"

namespace glyphsmith {
namespace {

Canvas Fresh() {
  Canvas canvas;
  ResetCanvas(canvas);
  return canvas;
}

// Cells count from 1, so index 1 is element 0. Nothing checks the range: the index has to lie
// inside all three layers.
void SetCell(Canvas& canvas, int index, char glyph, char fore, char back) {
  const auto at = static_cast<std::size_t>(index - 1);
  canvas.glyphs[at] = glyph;
  canvas.foreCodes[at] = fore;
  canvas.backCodes[at] = back;
}

void ExpectLayers(const Canvas& actual, const Canvas& expected) {
  EXPECT_EQ(actual.glyphs, expected.glyphs);
  EXPECT_EQ(actual.foreCodes, expected.foreCodes);
  EXPECT_EQ(actual.backCodes, expected.backCodes);
}

TEST(UndoHistoryTest, AStepHoldsTheCellsOneChangeMadeAndGoesBothWays) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  EXPECT_FALSE(history.TakeStep(canvas)) << "nothing changed, yet a step was taken";
  EXPECT_FALSE(history.CanUndo());

  // Two cells in one step, the later one first: the step names the first cell
  // in picture order.
  SetCell(canvas, 900, 'x', 'h', 'e');
  SetCell(canvas, 41, 'y', 'i', 'f');
  const Canvas changed = canvas;
  ASSERT_TRUE(history.TakeStep(canvas));
  EXPECT_EQ(history.undoSteps(), 1u);

  EXPECT_EQ(history.Undo(canvas), std::optional<int>(41));
  ExpectLayers(canvas, Fresh());
  // Undo has to make the restored picture the one the next TakeStep compares with. Otherwise this
  // call would record a new change, and that would drop the redo step expected below.
  EXPECT_FALSE(history.TakeStep(canvas)) << "the undo itself was taken for a change";
  EXPECT_FALSE(history.CanUndo());
  ASSERT_TRUE(history.CanRedo());

  EXPECT_EQ(history.Redo(canvas), std::optional<int>(41));
  ExpectLayers(canvas, changed);
  EXPECT_FALSE(history.TakeStep(canvas));
  EXPECT_FALSE(history.CanRedo());
}

TEST(UndoHistoryTest, ANewChangeAfterAnUndoDropsWhatCouldBeRedone) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  for (int i = 1; i <= 3; ++i) {
    SetCell(canvas, i, 'a', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
  }
  history.Undo(canvas);
  history.Undo(canvas);
  ASSERT_EQ(history.redoSteps(), 2u);
  const std::size_t bytesWithRedo = history.bytes();

  SetCell(canvas, 500, 'b', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.undoSteps(), 2u);
  // The total covers redo steps too: three one-cell steps were counted before, two are now.
  EXPECT_LT(history.bytes(), bytesWithRedo) << "the dropped steps are still counted";

  history.Undo(canvas);
  history.Undo(canvas);
  Canvas expected = Fresh();
  ExpectLayers(canvas, expected);
}

// A load or an import is kept as whole layers: undo gives the earlier layers
// back exactly, lengths and codes beyond the first 1920 included, and names
// no cell. Cell steps before and after it still name their cells.
TEST(UndoHistoryTest, WholeLayerStepsComeBackExactly) {
  struct Case {
    const char* name;
    Canvas after;
  };
  Canvas oneCell = Fresh();
  SetCell(oneCell, 7, 'z', 'l', 'e');
  Canvas shortColours = Fresh();
  shortColours.foreCodes.resize(100);
  Canvas longGlyphs = Fresh();
  longGlyphs.glyphs += std::string(3000, 'q');
  Canvas otherTail = Fresh();
  otherTail.glyphs += std::string(3000, 'p');
  otherTail.backCodes += "tail";
  const Case cases[] = {
      {"a load that changed one cell", oneCell},
      {"a short colour layer", shortColours},
      {"a long glyph layer", longGlyphs},
      {"layers as long as before, but not beyond their first cells", otherTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoHistory history;
    Canvas canvas = Fresh();
    canvas.glyphs += std::string(3000, 'q');  // a long layer, loaded before
    canvas.backCodes += "tail";
    history.Start(canvas);
    SetCell(canvas, 1920, 'e', 'm', 'f');
    ASSERT_TRUE(history.TakeStep(canvas));
    const Canvas before = canvas;
    history.NoteWholePicture(canvas);
    canvas = c.after;
    ASSERT_TRUE(history.TakeStep(canvas));
    EXPECT_EQ(history.Undo(canvas), std::nullopt);
    ExpectLayers(canvas, before);
    EXPECT_EQ(history.Undo(canvas), std::optional<int>(1920));
    EXPECT_EQ(canvas.glyphs.size(), 4920u);
    EXPECT_EQ(canvas.glyphs[1919], ' ');
    EXPECT_EQ(history.Redo(canvas), std::optional<int>(1920));
    EXPECT_EQ(history.Redo(canvas), std::nullopt);
    ExpectLayers(canvas, c.after);
    EXPECT_FALSE(history.TakeStep(canvas));
    if (canvas.glyphs.size() >= 1920 && canvas.backCodes.size() >= 1920) {
      SetCell(canvas, 5, 'f', 'k', 'd');
      ASSERT_TRUE(history.TakeStep(canvas));
      EXPECT_EQ(history.Undo(canvas), std::optional<int>(5));
      ExpectLayers(canvas, c.after);
    }
  }
}

// A load of the picture already shown, or one cancelled at its prompt: no
// step, and the steps before stay, also on a picture too large to keep whole.
TEST(UndoHistoryTest, ANoteWithoutAChangeTakesNoStepAndIsForgotten) {
  Canvas huge = Fresh();
  huge.glyphs.append(std::size_t{9} << 20, 'h');
  for (const Canvas& start : {Fresh(), huge}) {
    SCOPED_TRACE(start.glyphs.size());
    UndoHistory history;
    Canvas canvas = start;
    history.Start(canvas);
    SetCell(canvas, 3, 'a', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    history.NoteWholePicture(canvas);
    ASSERT_FALSE(history.TakeStep(canvas));
    SetCell(canvas, 5, 'b', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    EXPECT_EQ(history.Undo(canvas), std::optional<int>(5)) << "the note was kept for a later key";
    EXPECT_EQ(history.Undo(canvas), std::optional<int>(3));
    EXPECT_TRUE(canvas == start);
  }
}

// A key that draws and then loads (its error bar taken away with "l"): the
// step starts from the picture before the drawing, so undo takes both back.
TEST(UndoHistoryTest, AWholeStepStartsWhereTheHistoryStands) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  SetCell(canvas, 9, 'r', 'k', 'd');
  history.NoteWholePicture(canvas);
  history.NoteWholePicture(canvas);  // the import that a second bar's key runs
  canvas.glyphs.assign(50, 'L');
  ASSERT_TRUE(history.TakeStep(canvas));
  history.Undo(canvas);
  ExpectLayers(canvas, Fresh());
  EXPECT_FALSE(history.CanUndo());
}

// The pieces of one paste make one step, also when a piece in the middle
// changes nothing (a line end, or text typed over the same text).
TEST(UndoHistoryTest, APieceOfAPasteThatChangesNothingKeepsThePasteOneStep) {
  UndoHistory history;
  Canvas canvas = Fresh();
  SetCell(canvas, 1, 'x', 'k', 'd');
  history.Start(canvas);
  const Canvas start = canvas;
  SetCell(canvas, 2, 'a', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas, UndoHistory::KeyRun::kBegins));
  EXPECT_FALSE(history.TakeStep(canvas, UndoHistory::KeyRun::kGoesOn));
  SetCell(canvas, 81, 'b', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas, UndoHistory::KeyRun::kGoesOn));
  EXPECT_EQ(history.undoSteps(), 1u);
  EXPECT_EQ(history.Undo(canvas), std::optional<int>(2));
  ExpectLayers(canvas, start);
}

TEST(UndoHistoryTest, KeepsTheNewestTenThousandSteps) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  // Step k writes glyph k % 200 + 33 into cell k % 1920 + 1, so every step changes a cell.
  Canvas afterFirst;
  for (int k = 1; k <= 10001; ++k) {
    SetCell(canvas, k % 1920 + 1, static_cast<char>(k % 200 + 33), 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    if (k == 1) afterFirst = canvas;
  }
  EXPECT_EQ(history.undoSteps(), 10000u);
  while (history.CanUndo())
    history.Undo(canvas);
  ExpectLayers(canvas, afterFirst);
}

constexpr std::size_t kEightMebibytes = std::size_t{8} << 20;

TEST(UndoHistoryTest, KeepsNoMoreThanEightMebibytes) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  // Whole-layer steps of twice three layers of 1920 codes: 728 of them fit
  // in 8 MiB, 729 do not.
  const int taken = 1000;
  std::vector<Canvas> after(static_cast<std::size_t>(taken) + 1);
  after[0] = canvas;
  for (int k = 1; k <= taken; ++k) {
    SetCell(canvas, k, 'r', 'k', 'd');
    history.NoteWholePicture(canvas);
    SetCell(canvas, k, 'R', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    after[static_cast<std::size_t>(k)] = canvas;
  }
  ASSERT_EQ(history.undoSteps(), 728u);
  EXPECT_EQ(history.bytes(), 728u * 6 * 1920);
  while (history.CanUndo())
    history.Undo(canvas);
  ExpectLayers(canvas, after[static_cast<std::size_t>(taken) - 728]);
}

// A step larger than the whole bound is not kept, and the steps before it go:
// undo stops at it. A length changed without a load that said so ends the
// history the same way, as what lay beyond the first codes is not known.
// Exactly 8 MiB is still kept.
TEST(UndoHistoryTest, AStepBeyondTheBoundEndsTheHistory) {
  struct Case {
    const char* name;
    std::size_t glyphs;  // the new glyph layer's length
    bool noted;
    bool kept;
  };
  // Before: three layers of 1920; after: a glyph layer of `glyphs` and two of 1920.
  const std::size_t fits = kEightMebibytes - 5 * 1920;
  const Case cases[] = {
      {"8 MiB", fits, true, true},
      {"8 MiB and one byte", fits + 1, true, false},
      {"a longer layer that no load announced", 2000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoHistory history;
    Canvas canvas = Fresh();
    history.Start(canvas);
    SetCell(canvas, 1, 'a', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    SetCell(canvas, 2, 'b', 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    history.Undo(canvas);  // a step to redo, dropped with the others
    const Canvas beforeLoad = canvas;
    if (c.noted) history.NoteWholePicture(canvas);
    canvas.glyphs.assign(c.glyphs, 'g');
    const Canvas loaded = canvas;
    EXPECT_TRUE(history.TakeStep(canvas));
    EXPECT_FALSE(history.CanRedo());
    if (c.kept) {
      // The stamp before it made room.
      ASSERT_EQ(history.undoSteps(), 1u);
      EXPECT_EQ(history.bytes(), kEightMebibytes);
      EXPECT_EQ(history.Undo(canvas), std::nullopt);
      ExpectLayers(canvas, beforeLoad);
    } else {
      EXPECT_FALSE(history.CanUndo());
      SetCell(canvas, 30, 'c', 'k', 'd');
      ASSERT_TRUE(history.TakeStep(canvas));
      EXPECT_EQ(history.Undo(canvas), std::optional<int>(30));
      ExpectLayers(canvas, loaded);
      EXPECT_FALSE(history.CanUndo());
    }
  }
}

// A canvas cut short behind the history's back: the step cannot be written,
// and nothing of it is.
TEST(UndoHistoryTest, AStepThatNoLongerFitsFailsAndWritesNothing) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  SetCell(canvas, 10, 'a', 'k', 'd');
  SetCell(canvas, 1900, 'b', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas));
  canvas.glyphs.resize(1000);
  const Canvas cut = canvas;
  try {
    history.Undo(canvas);
    ADD_FAILURE() << "the undo did not fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 5);
  }
  ExpectLayers(canvas, cut);
  EXPECT_EQ(history.undoSteps(), 1u);
}

}  // namespace
}  // namespace glyphsmith
