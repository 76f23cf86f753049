/*
 * Drives an undo history directly, with no editor or screen around it. Each test hands a canvas to
 * Start, edits its layers in place and calls TakeStep, which turns whatever differs from the
 * picture the history last saw into one step. Undo and Redo then write into that same canvas, and
 * the result is compared with copies taken along the way.
 */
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

// A load, an import, or a change of a layer's length is kept as whole layers:
// undo gives the earlier layers back exactly, lengths included, and names no cell.
TEST(UndoHistoryTest, WholeLayerStepsComeBackExactly) {
  struct Case {
    const char* name;
    // Whether NoteWholePicture announces the change. The two cases that alter a length go without
    // it, so the history must notice the length by itself.
    bool noted;
    Canvas after;
  };
  Canvas oneCell = Fresh();
  SetCell(oneCell, 7, 'z', 'l', 'e');
  Canvas shortColours = Fresh();
  shortColours.foreCodes.resize(100);
  Canvas longGlyphs = Fresh();
  longGlyphs.glyphs += std::string(3000, 'q');
  const Case cases[] = {
      {"a load that changed one cell", true, oneCell},
      {"a short colour layer", false, shortColours},
      {"a long glyph layer", false, longGlyphs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoHistory history;
    Canvas canvas = Fresh();
    SetCell(canvas, 1920, 'e', 'm', 'f');
    const Canvas before = canvas;
    history.Start(canvas);
    if (c.noted) history.NoteWholePicture();
    canvas = c.after;
    ASSERT_TRUE(history.TakeStep(canvas));
    EXPECT_EQ(history.Undo(canvas), std::nullopt);
    ExpectLayers(canvas, before);
    EXPECT_EQ(history.Redo(canvas), std::nullopt);
    ExpectLayers(canvas, c.after);
    EXPECT_FALSE(history.TakeStep(canvas));
  }
}

TEST(UndoHistoryTest, ANoteWithoutAChangeTakesNoStepAndIsForgotten) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  history.NoteWholePicture();  // a load of the picture already shown
  // Finding no change still uses up the note. Were it kept, the one-cell change below would be
  // stored as whole layers and its undo would return nullopt instead of 3.
  EXPECT_FALSE(history.TakeStep(canvas));
  SetCell(canvas, 3, 'a', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas));
  EXPECT_EQ(history.Undo(canvas), std::optional<int>(3)) << "the note was kept for a later key";
}

TEST(UndoHistoryTest, KeepsTheNewestTenThousandSteps) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  // Step k writes glyph k % 200 + 33 into cell k % 1920 + 1, so every step changes a cell.
  const int taken = static_cast<int>(UndoHistory::kMaxSteps) + 5;
  Canvas afterFifth;
  for (int k = 1; k <= taken; ++k) {
    // A cell comes round again after 1920 steps, when the glyph has moved on by 1920 % 200 = 120:
    // step 1 writes 34 into cell 2, step 1921 writes 154 there. A repeated glyph would make
    // TakeStep return false.
    SetCell(canvas, k % 1920 + 1, static_cast<char>(k % 200 + 33), 'k', 'd');
    ASSERT_TRUE(history.TakeStep(canvas));
    // Five steps more than the bound are taken, so steps 1 to 5 are dropped and undoing everything
    // kept ends here.
    if (k == 5) afterFifth = canvas;
  }
  EXPECT_EQ(history.undoSteps(), UndoHistory::kMaxSteps);
  EXPECT_LE(history.bytes(), UndoHistory::kMaxBytes);
  while (history.CanUndo())
    history.Undo(canvas);
  ExpectLayers(canvas, afterFifth);
}

TEST(UndoHistoryTest, KeepsNoMoreThanEightMebibytes) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  // Whole-layer steps, each about 11.5 KiB: the byte bound is met long before the step bound.
  const int taken = 1000;
  std::vector<Canvas> after(static_cast<std::size_t>(taken) + 1);
  after[0] = canvas;
  for (int k = 1; k <= taken; ++k) {
    SetCell(canvas, k, 'r', 'k', 'd');
    history.NoteWholePicture();
    ASSERT_TRUE(history.TakeStep(canvas));
    after[static_cast<std::size_t>(k)] = canvas;
  }
  const std::size_t kept = history.undoSteps();
  EXPECT_LE(history.bytes(), UndoHistory::kMaxBytes);
  // 6 * 1920 = 11520 bytes is nearly one step here, so the total may fall short of the bound by
  // about two steps and no more.
  EXPECT_GT(history.bytes(), UndoHistory::kMaxBytes - 2 * 6 * 1920 - 1024)
      << "more was dropped than the bound asks";
  ASSERT_LT(kept, static_cast<std::size_t>(taken));
  ASSERT_GT(kept, 600u);
  while (history.CanUndo())
    history.Undo(canvas);
  // after[k] is the picture after step k, so undoing the kept steps from picture 1000 ends at 1000
  // - kept; with 700 kept that is after[300].
  ExpectLayers(canvas, after[static_cast<std::size_t>(taken) - kept]);
}

TEST(UndoHistoryTest, TheNewestStepIsKeptHoweverLarge) {
  UndoHistory history;
  Canvas canvas = Fresh();
  history.Start(canvas);
  SetCell(canvas, 1, 'a', 'k', 'd');
  ASSERT_TRUE(history.TakeStep(canvas));
  const Canvas small = canvas;
  canvas.glyphs.assign(UndoHistory::kMaxBytes, 'g');  // a picture line of 8 MiB
  ASSERT_TRUE(history.TakeStep(canvas));
  // The glyph layer alone fills the byte bound, so the one-cell step is dropped for it, yet the
  // newest step itself stays and can be undone.
  EXPECT_EQ(history.undoSteps(), 1u);
  history.Undo(canvas);
  ExpectLayers(canvas, small);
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
  // Cell 10 still fits the cut layer and cell 1900 does not, so writing cell by cell until the
  // failure would leave cell 10 changed and break the comparison below.
  canvas.backCodes.resize(1000);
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
