// The undo history when memory runs out while a key's step is stored.

#include <gtest/gtest.h>

#include <string>

#include "allocation/refused_allocations.h"
#include "console/key_names.h"
#include "editor/editor_fixture.h"
#include "editor/editor_session.h"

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

}  // namespace
}  // namespace glyphsmith::testing
