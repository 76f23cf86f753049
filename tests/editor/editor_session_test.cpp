#include "editor/editor_session.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/canvas.h"
#include "editor/exit_editor.h"
#include "errors/failure.h"
#include "errors/step.h"
#include "support/fake_terminal.h"

namespace glyphsmith {
namespace {

using testing::FakeTerminal;
namespace key = testing::key;

// A screen as a user's terminal might show it before the editor starts.
console::PageCells EarlierScreen() {
  console::PageCells page = console::BlankPage(7);
  const std::string lines[] = {"$ ls", "notes.txt  pictures", "$ glyphsmith"};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      page[static_cast<std::size_t>(console::CellOffset(r + 1, static_cast<int>(c) + 1))] = {
          static_cast<std::uint8_t>(lines[r][c]), 0x07};
    }
  }
  page[static_cast<std::size_t>(console::CellOffset(25, 1))] = {'~', 0x1E};
  return page;
}

struct Session {
  explicit Session(int startRow = 4, int startCol = 1)
      : terminal(EarlierScreen(), startRow, startCol), console(terminal), editor(console) {}

  // Starts the editor with handlers that note which key opened them.
  void Start() {
    FunctionKeyHandlers handlers;
    for (int n = 1; n <= 4; ++n) {
      handlers[static_cast<std::size_t>(n - 1)] = [this, n] { opened.push_back(n); };
    }
    StartEditor(editor, {std::move(handlers), {}});
  }

  FakeTerminal terminal;
  console::Console console;
  Editor editor;
  std::vector<int> opened;
};

TEST(StartEditor, LeavesTheEditorReadyOnAClearedScreen) {
  Session s(4, 1);
  // A state unlike the one start-up makes, so that each value below is set by it.
  EditorState& dirty = s.editor.state;
  dirty.pen = {12, 5, 200, 1};
  dirty.cursorMark = {9, 9};
  dirty.cellDrawn = true;
  dirty.canvas.glyphs = "x";
  s.Start();
  const EditorState& st = s.editor.state;

  EXPECT_EQ(st.startCursor, (Position{4, 1}));
  EXPECT_EQ(st.activityLabel, "waiting for keypress");
  EXPECT_EQ(st.pen.foreground, 1);
  EXPECT_EQ(st.pen.background, 0);
  EXPECT_EQ(st.pen.brush, 4);
  EXPECT_EQ(st.pen.typing, 0);
  EXPECT_EQ(st.cursorMark, (Position{1, 1}));
  EXPECT_FALSE(st.cellDrawn);

  ASSERT_EQ(st.canvas.glyphs, std::string(1920, ' '));
  ASSERT_EQ(st.canvas.foreCodes, std::string(1920, 'k'));  // 107: colour 7
  ASSERT_EQ(st.canvas.backCodes, std::string(1920, 'd'));  // 100: colour 0

  // The screen found at start-up is kept on page 2; page 0 is blank in 1 on 0.
  EXPECT_EQ(s.console.screen().page(2), EarlierScreen());
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(s.console.CellChar(row, col), 32) << row << "," << col;
      ASSERT_EQ(s.console.CellAttr(row, col), 1) << row << "," << col;
    }
  }
  EXPECT_EQ(s.console.CellChar(25, 1), 'G');  // the status line is drawn

  EXPECT_EQ(s.console.CursorRow(), 1);
  EXPECT_EQ(s.console.CursorCol(), 1);
  EXPECT_TRUE(s.console.screen().cursorVisible());
  EXPECT_EQ(s.console.screen().shapeStart(), 7);
  EXPECT_EQ(s.console.screen().shapeStop(), 8);
  EXPECT_EQ(s.console.screen().foreground(), 1);
  EXPECT_EQ(s.console.screen().background(), 0);
}

TEST(StartEditor, ArmsAndBindsTheFourFunctionKeys) {
  Session s;
  s.Start();
  // Each of F1-F4 (also with a modifier) is trapped and opens its own dialog.
  for (const std::string& k : {key::kF4, key::kF1, key::Extended(86), key::kF2}) {
    s.terminal.Press(k);
    s.console.ServiceKeyTraps();
  }
  EXPECT_EQ(s.opened, (std::vector<int>{4, 1, 3, 2}));
}

TEST(StartEditor, ACursorFoundOnRow25SavesTheScrolledScreen) {
  Session s(25, 3);
  s.Start();
  EXPECT_EQ(s.editor.state.startCursor, (Position{24, 3}));
  // Rows 1-24 moved up one line before anything was saved; row 25 stayed.
  const console::PageCells& saved = s.console.screen().page(2);
  EXPECT_EQ(saved[console::CellOffset(1, 1)].ch, 'n');
  EXPECT_EQ(saved[console::CellOffset(2, 3)].ch, 'g');
  EXPECT_EQ(saved[console::CellOffset(24, 1)].ch, ' ');
  EXPECT_EQ(saved[console::CellOffset(25, 1)].ch, '~');
}

TEST(RunMainLoop, DispatchesKeysAndOpensDialogsOnlyBetweenThem) {
  Session s;
  s.Start();
  std::vector<int> glyphsWhenOpened;
  s.editor.state.pen.brush = 4;
  // The dialog notes what the picture held when it ran.
  s.console.SetKeyTrapHandler(1, [&] {
    glyphsWhenOpened.push_back(s.console.CellChar(1, 1));
    glyphsWhenOpened.push_back(s.console.CellChar(1, 2));
  });
  s.terminal.Later({"q"});
  s.terminal.Later({key::kF1});
  s.terminal.Later({"w", key::kF5, key::kEsc});

  EXPECT_THROW(RunMainLoop(s.editor), ProgramEnd);
  EXPECT_EQ(glyphsWhenOpened, (std::vector<int>{176, 32}));
  EXPECT_EQ(static_cast<unsigned char>(s.editor.state.canvas.glyphs[0]), 176);
  EXPECT_EQ(static_cast<unsigned char>(s.editor.state.canvas.glyphs[1]), 177);
}

// Stands in for the error trap: notes each code with the label it would show.
struct LabelledFailures final : FailureHandler {
  explicit LabelledFailures(const EditorState& s) : state(s) {}
  void HandleFailure(int code) override { seen.push_back({code, state.activityLabel}); }
  const EditorState& state;
  std::vector<std::pair<int, std::string>> seen;
};

// Every start-up step from 3 on, failing as it ends, is shown under its label
// and start-up goes on to the end.
TEST(StartEditor, AFailedStepShowsItsLabelAndStartUpGoesOn) {
  const std::vector<std::pair<int, std::string>> cases = {
      {3, "pushing data into stack"}, {4, "initializing color"},    {5, "allocating memory"},
      {6, "allocating memory"},       {7, "allocating memory"},     {8, "allocating memory"},
      {9, "allocating memory"},       {10, "initializing cursor"},  {11, "initializing cursor"},
      {12, "preparing keyboard"},     {13, "waiting for keypress"},
  };
  for (const auto& [step, label] : cases) {
    SCOPED_TRACE("step " + std::to_string(step));
    Session s;
    LabelledFailures failures(s.editor.state);
    ScopedFailureHandler trap(failures);
    {
      ScopedStepFault fault({1, step}, 7);
      s.Start();
      EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(failures.seen, (std::vector<std::pair<int, std::string>>{{7, label}}));
    EXPECT_EQ(s.editor.state.activityLabel, "waiting for keypress");
    EXPECT_EQ(s.console.CellChar(25, 1), 'G');
    s.terminal.Press(key::kF3);
    s.console.ServiceKeyTraps();
    EXPECT_EQ(s.opened, (std::vector<int>{3}));
  }
}

TEST(RunMainLoop, AFailedStepIsShownAndTheLoopGoesOn) {
  Session s;
  s.Start();
  LabelledFailures failures(s.editor.state);
  ScopedFailureHandler trap(failures);
  s.terminal.Later({"q"});
  s.terminal.Later({"w"});
  s.terminal.Later({key::kEsc});
  // Step 1 of the first turn fails; the turns after it dispatch "q" and "w".
  {
    ScopedStepFault fault({1, 1}, 5);
    EXPECT_THROW(RunMainLoop(s.editor), ProgramEnd);
  }
  EXPECT_EQ(failures.seen, (std::vector<std::pair<int, std::string>>{{5, "waiting for keypress"}}));
  EXPECT_EQ(static_cast<unsigned char>(s.editor.state.canvas.glyphs[0]), 176);
  EXPECT_EQ(static_cast<unsigned char>(s.editor.state.canvas.glyphs[1]), 177);
}

// Each turn services the traps before it polls: a dialog whose key is pending
// opens before a key typed after it is dispatched.
TEST(RunMainLoop, ServicesTrapsBeforePollingTheNextKey) {
  Session s;
  s.Start();
  int seen = -1;
  s.console.SetKeyTrapHandler(1, [&] { seen = s.console.CellChar(1, 1); });
  s.terminal.Press(key::kF1);
  s.terminal.Press("q");
  s.terminal.Later({key::kEsc});
  EXPECT_THROW(RunMainLoop(s.editor), ProgramEnd);
  EXPECT_EQ(seen, 32) << "the dialog ran after the stamp";
  EXPECT_EQ(static_cast<unsigned char>(s.editor.state.canvas.glyphs[0]), 176);
}

TEST(ExitEditor, PutsTheScreenAndCursorFoundAtStartBack) {
  Session s(4, 1);
  s.Start();
  s.terminal.Type("rrr");
  s.terminal.Press(key::kEsc);
  try {
    RunMainLoop(s.editor);
    FAIL() << "Esc must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(s.console.screen().page(0), EarlierScreen());
  EXPECT_EQ(s.console.CursorRow(), 4);
  EXPECT_EQ(s.console.CursorCol(), 1);
}

}  // namespace
}  // namespace glyphsmith
