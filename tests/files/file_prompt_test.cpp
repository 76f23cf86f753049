#include "files/file_prompt.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/screen_pages.h"
#include "editor/editor_fixture.h"
#include "files/file_commands.h"
#include "support/fake_host_file.h"

namespace glyphsmith::testing {
namespace {

const std::string kPictureFile = std::string(1920, ' ') + "\r\n" + std::string(1920, 'k') + "\r\n" +
                                 std::string(1920, 'd') + "\r\n";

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

// Whatever was typed goes to the host unchanged; only the empty text cancels,
// and a cancelled command opens nothing.
TEST_F(FilePromptTest, TheNameGoesToTheHostExactlyAsTyped) {
  for (const std::string key : {"s", "x", "l", "i"}) {
    for (const std::string& name : {std::string("   "), std::string(" pic  "), std::string()}) {
      SCOPED_TRACE(key + " with \"" + name + "\"");
      FakeHostFile files;
      files.files[name] = kPictureFile;
      editor_.fileCommands = MakeFileCommands(files);
      terminal_.Type(name);
      terminal_.Press(key::kEnter);
      Dispatch(key);
      if (name.empty()) {
        EXPECT_TRUE(files.calls().empty());
      } else {
        ASSERT_FALSE(files.calls().empty());
        EXPECT_EQ(files.calls().front().name, name);
      }
      EXPECT_EQ(failures_.codes, std::vector<int>{});
    }
  }
}

// After any file command, done or cancelled, the cursor shows again, even
// when something before the command had hidden it.
TEST_F(FilePromptTest, TheCursorIsVisibleAfterEveryFileCommand) {
  for (const std::string key : {"s", "x", "l", "i"}) {
    for (const std::string& name : {std::string("ab"), std::string()}) {
      SCOPED_TRACE(key + " with \"" + name + "\"");
      files_.files["ab"] = kPictureFile;
      console_.SetCursorShape(0);
      terminal_.Type(name);
      terminal_.Press(key::kEnter);
      Dispatch(key);
      EXPECT_TRUE(console_.screen().cursorVisible());
      EXPECT_EQ(Cursor(), (Position{6, 9}));
    }
  }
}

// Which of the numbered steps have done their work, one '1' or '0' a step.
std::string Done(std::initializer_list<bool> steps) {
  std::string flags;
  for (const bool done : steps)
    flags += done ? '1' : '0';
  return flags;
}

// The first `count` of `steps` steps done.
std::string FirstDone(int count, int steps) {
  return std::string(static_cast<std::size_t>(count), '1') +
         std::string(static_cast<std::size_t>(steps - count), '0');
}

// A step that fails goes on with the next one: each step is its own, so a
// failure at step k finds steps 1 to k done and none after them.
TEST_F(FilePromptTest, EachStepOfThePromptFailsAloneAndTheNextOneRuns) {
  constexpr int kSteps = 6;
  const console::PageCells before = Screen();
  for (int failing = 1; failing <= kSteps; ++failing) {
    SCOPED_TRACE(failing);
    Position promptCursor{1, 1};
    std::vector<std::string> seen;
    failures_.onFailure = [&] {
      const console::TextScreen& screen = console_.screen();
      seen.push_back(Done({
          promptCursor == Position{6, 9},
          screen.page(console::kDialogPage) == before,
          screen.foreground() == 14 && screen.background() == 1,
          CellAt(Screen(), 23, 1).ch == 218,
          console_.CursorRow() == 24,
          terminal_.pendingPresses() == 0,
      }));
    };
    terminal_.Type("ab");
    terminal_.Press(key::kEnter);
    std::string name;
    {
      ScopedStepFault fault({1, failing}, 57);
      name = PromptFileName(editor_, promptCursor, kSavePrompt);
      EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(seen, std::vector<std::string>{FirstDone(failing, kSteps)});
    EXPECT_EQ(name, "ab") << "the steps after the failed one ran";
    EXPECT_EQ(CellAt(Screen(), 25, 80).ch, 217);
    failures_.codes.clear();
    // The screen, colours and cursor as before the prompt, for the next pass.
    console_.CopyPage(console::kDialogPage, console::kShownPage);
    console_.SetColors(state().pen.foreground, state().pen.background);
    MoveTo(6, 9);
  }
  failures_.onFailure = nullptr;
}

TEST_F(FilePromptTest, EachStepOfEndFileCommandFailsAloneAndTheNextOneRuns) {
  constexpr int kSteps = 3;
  state().pen.foreground = 4;
  state().pen.background = 2;
  const Position promptCursor{6, 9};
  for (int failing = 1; failing <= kSteps; ++failing) {
    SCOPED_TRACE(failing);
    console_.SetColors(14, 1);
    MoveTo(24, 20);
    console_.SetCursorShape(0);
    state().activityLabel = "closing file";
    std::vector<std::string> seen;
    failures_.onFailure = [&] {
      const console::TextScreen& screen = console_.screen();
      seen.push_back(Done({
          screen.foreground() == 4 && screen.background() == 2,
          Cursor() == promptCursor && screen.cursorVisible(),
          state().activityLabel == "UNKNOWN",
      }));
    };
    {
      ScopedStepFault fault({1, failing}, 57);
      EndFileCommand(editor_, promptCursor);
      EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(seen, std::vector<std::string>{FirstDone(failing, kSteps)});
    EXPECT_EQ(console_.screen().foreground(), 4);
    EXPECT_EQ(Cursor(), promptCursor);
    EXPECT_TRUE(console_.screen().cursorVisible());
    EXPECT_EQ(state().activityLabel, "UNKNOWN");
    failures_.codes.clear();
  }
  failures_.onFailure = nullptr;
}

}  // namespace
}  // namespace glyphsmith::testing
