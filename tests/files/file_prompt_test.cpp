#include "files/file_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "files/file_commands.h"
#include "support/fake_host_file.h"

namespace glyphsmith::testing {
namespace {

std::string RowText(const console::PageCells& page, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col)
    text += static_cast<char>(page[static_cast<std::size_t>(console::CellOffset(row, col))].ch);
  return text;
}

// The editor with its file commands and a picture drawn; the cursor on (6, 9).
class FilePromptTest : public EditorTest {
 protected:
  FakeHostFile files_;
  void SetUp() override {
    editor_.fileCommands = MakeFileCommands(files_);
    DispatchEach({"r", "q", key::kRight, "w"});
    MoveTo(6, 9);
  }
};

// While the prompt waits for its key the terminal shows the bar; the frame
// shown last is that moment.
TEST_F(FilePromptTest, EachCommandKeyOpensItsPromptInTheBar) {
  struct Case {
    std::string key;
    std::string prompt;
  };
  for (const Case& c : {Case{"s", "Save filename: "}, Case{"X", "Export filename: "},
                        Case{"l", "Load filename: "}, Case{"I", "Import filename: "}}) {
    SCOPED_TRACE(c.key);
    files_.files["ab"] = std::string(1920, ' ') + "\r\n" + std::string(1920, 'k') + "\r\n" +
                         std::string(1920, 'd') + "\r\n";
    terminal_.Type("ab");
    terminal_.Later({key::kEnter});  // arrives after the bar was shown with "ab"
    Dispatch(c.key);
    const console::PageCells& bar = terminal_.shownCells();
    EXPECT_EQ(CellAt(bar, 23, 1).ch, 218);
    EXPECT_EQ(CellAt(bar, 25, 80).ch, 217);
    EXPECT_EQ(CellAt(bar, 24, 1).ch, 179);
    const int nameCol = 2 + static_cast<int>(c.prompt.size());
    EXPECT_EQ(RowText(bar, 24, 2, nameCol + 1), c.prompt + "ab");
    EXPECT_EQ(CellAt(bar, 24, 2).attr, AttrOf(14, 1));
    EXPECT_EQ(CellAt(bar, 24, nameCol).attr, AttrOf(14, 1));
    EXPECT_EQ(terminal_.shownFrame().cursorCol, nameCol + 2);
  }
}

// Enter alone (here after Esc erased the name) cancels: the screen, the pen,
// the canvas and the cursor are as before; only the label differs.
TEST_F(FilePromptTest, AnEmptyNameCancelsAndPutsEverythingBack) {
  state().pen.foreground = 20;
  state().pen.background = 3;
  console_.SetColors(20, 3);
  const console::PageCells before = Screen();
  const Canvas canvasBefore = canvas();
  terminal_.Type("pic");
  terminal_.Press(key::kEsc);
  terminal_.Press(key::kEnter);
  Dispatch("s");
  EXPECT_TRUE(Screen() == before);
  EXPECT_EQ(canvas().glyphs, canvasBefore.glyphs);
  EXPECT_EQ(Cursor(), (Position{6, 9}));
  EXPECT_TRUE(console_.screen().cursorVisible());
  EXPECT_EQ(console_.screen().foreground(), 20);
  EXPECT_EQ(console_.screen().background(), 3);
  EXPECT_EQ(state().activityLabel, "UNKNOWN");
  EXPECT_EQ(terminal_.pendingPresses(), 0u);
}

TEST_F(FilePromptTest, InTypingModeTheCommandLettersAreTyped) {
  Dispatch("t");
  MoveTo(6, 9);
  Dispatch("s");
  EXPECT_EQ(Char(6, 9), 's');
  EXPECT_EQ(state().activityLabel, "checking key input");
}

TEST_F(FilePromptTest, AFunctionKeyDuringThePromptWaitsUntilTheCommandHasEnded) {
  std::vector<int> glyphSeen;
  console_.SetKeyTrapHandler(2, [&] { glyphSeen.push_back(Char(24, 2)); });
  console_.EnableKeyTrap(2);
  terminal_.Press(key::kF2);
  terminal_.Press(key::kEnter);
  Dispatch("l");
  EXPECT_TRUE(glyphSeen.empty());
  console_.ServiceKeyTraps();
  EXPECT_EQ(glyphSeen, (std::vector<int>{32})) << "the dialog opened over the restored screen";
}

}  // namespace
}  // namespace glyphsmith::testing
