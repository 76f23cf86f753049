// The undo history when memory runs out while a key's step is stored.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "allocation/refused_allocations.h"
#include "console/key_names.h"
#include "editor/editor_fixture.h"
#include "editor/editor_session.h"
#include "editor/undo_history.h"

namespace glyphsmith::testing {
namespace {

class UndoMemoryTest : public EditorTest {
 protected:
  void SetUp() override {
    failures_.codes.reserve(16);  // noted while nothing can be allocated
    editor_.history.Start(canvas());
  }
  void Key(const std::string& key) {
    state().lastKey = key;
    HandleKey(editor_);
  }
};

// A key whose step could not be stored leaves the history where it stood:
// the undo right after it takes that key back, the next one the key before.
TEST_F(UndoMemoryTest, AnUndoAfterAStepThatCouldNotBeStoredTakesThatKeyBack) {
  MoveTo(4, 4);
  Key("r");
  MoveTo(9, 9);
  {
    ScopedRefusedAllocations refuse(ScopedRefusedAllocations::EverySize{});
    Key("q");
    EXPECT_GT(refuse.refused(), 0);
  }
  ExpectFailures({7});
  ASSERT_EQ(failures_.codes, (std::vector<int>{7}));
  ASSERT_EQ(StoredGlyph(9, 9), 176) << "the stamp itself did not get through";

  Key(std::string(console::keys::kAltZ));
  EXPECT_EQ(StoredGlyph(9, 9), ' ');
  EXPECT_EQ(StoredGlyph(4, 4), 219);
  EXPECT_EQ(Cursor(), (Position{9, 9}));
  Key(std::string(console::keys::kAltZ));
  EXPECT_EQ(StoredGlyph(4, 4), ' ');
  EXPECT_EQ(Cursor(), (Position{4, 4}));
  EXPECT_FALSE(editor_.history.CanUndo());
}

// A load of layers too large for the history ends it without a copy of
// them: a picture of huge layers is never held twice. Copying them is what
// asks for memory of a layer's size, so that memory is refused here.
TEST(UndoHistoryMemoryTest, AStepTooLargeToKeepIsNeverCopied) {
  constexpr std::size_t kLayer = std::size_t{3} << 20;  // three of them are over 8 MiB
  UndoHistory history;
  Canvas canvas{std::string(1920, ' '), std::string(1920, 'h'), std::string(1920, 'a')};
  history.Start(canvas);
  history.NoteWholePicture(canvas);
  canvas = Canvas{std::string(kLayer, 'g'), std::string(kLayer, 'k'), std::string(kLayer, 'd')};
  {
    ScopedRefusedAllocations refuse({kLayer + 1});
    EXPECT_NO_THROW(history.TakeStep(canvas));
    EXPECT_EQ(refuse.refused(), 0);
  }
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.bytes(), 0u);
}

}  // namespace
}  // namespace glyphsmith::testing
