#include "dialogs/error_trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_pages.h"
#include "editor/canvas.h"
#include "editor/editor_session.h"
#include "editor/key_dispatcher.h"
#include "editor/status_line.h"
#include "errors/failure.h"
#include "support/fake_terminal.h"

namespace glyphsmith {
namespace {

using testing::FakeTerminal;
namespace key = testing::key;

const console::Cell& CellOf(const console::PageCells& page, int row, int col) {
  return page[static_cast<std::size_t>(console::CellOffset(row, col))];
}

std::string RowText(const console::PageCells& page, int row, int from = 1, int to = 80) {
  std::string text;
  for (int col = from; col <= to; ++col)
    text += static_cast<char>(CellOf(page, row, col).ch);
  return text;
}

int AttrOf(int foreground, int background) {
  return 16 * (background % 8) + foreground % 16 + (foreground >= 16 ? 128 : 0);
}

// A screen the user had before starting: text on rows 5-7 and on row 25.
console::PageCells EarlierScreen() {
  console::PageCells page = console::BlankPage(7);
  const std::string lines[] = {"$ ls", "notes.txt", "$ glyphsmith"};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      page[static_cast<std::size_t>(console::CellOffset(r + 5, static_cast<int>(c) + 1))] = {
          static_cast<std::uint8_t>(lines[r][c]), 0x07};
    }
  }
  page[static_cast<std::size_t>(console::CellOffset(25, 1))] = {'~', 0x1E};
  return page;
}

// The editor after start-up with the real trap armed, a few cells drawn and
// the pen at 4 on 1.
class ErrorTrapTest : public ::testing::Test {
 protected:
  ErrorTrapTest() : terminal_(EarlierScreen(), 8, 1), console_(terminal_), editor_(console_) {}

  void SetUp() override {
    StartEditor(editor_, {.functionKeys = {
                              [this] { opened_.push_back(1); }, [this] { opened_.push_back(2); },
                              [this] { opened_.push_back(3); }, [this] { opened_.push_back(4); }},
                          .armErrorTrap = [this] { ArmErrorTrap(trap_); }});
    for (const char* k : {"r", "q", "w"}) {
      state().lastKey = k;
      DispatchKey(editor_);
    }
    state().pen.foreground = 4;
    state().pen.background = 1;
    console_.SetColors(4, 1);
    console_.MoveCursor(5, 7);
  }

  EditorState& state() { return editor_.state; }
  const console::PageCells& Page(int n) const { return console_.screen().page(n); }
  // The frame the terminal showed last: while the bar waits, the bar.
  const console::PageCells& Shown() const { return terminal_.shownCells(); }

  void FailWith(int code, const std::string& label) {
    state().activityLabel = label;
    RunStep([&] { Fail(static_cast<FailureCode>(code)); });
  }

  FakeTerminal terminal_;
  console::Console console_;
  Editor editor_;
  ErrorTrap trap_{editor_};
  std::vector<int> opened_;
};

TEST_F(ErrorTrapTest, TheBarNamesTheActivityInWhiteOnBlackInADoubleFrame) {
  terminal_.Press("a");
  FailWith(76, "opening file");

  const console::PageCells& bar = Shown();
  EXPECT_EQ(CellOf(bar, 23, 1).ch, 201);
  EXPECT_EQ(CellOf(bar, 23, 40).ch, 205);
  EXPECT_EQ(CellOf(bar, 23, 80).ch, 187);
  EXPECT_EQ(CellOf(bar, 24, 1).ch, 186);
  EXPECT_EQ(CellOf(bar, 24, 80).ch, 186);
  EXPECT_EQ(CellOf(bar, 25, 1).ch, 200);
  EXPECT_EQ(CellOf(bar, 25, 80).ch, 188);
  const std::string text = "An error occured while opening file. Any key returns, Esc exits.";
  EXPECT_EQ(RowText(bar, 24, 2, 79), text + std::string(78 - text.size(), ' '));
  for (int row = 23; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CellOf(bar, row, col).attr, AttrOf(7, 0)) << row << "," << col;
    }
  }
  EXPECT_EQ(CellOf(bar, 1, 1).ch, 219) << "the picture stays above the bar";
  EXPECT_EQ(terminal_.shownFrame().cursorRow, 24);
  EXPECT_EQ(terminal_.shownFrame().cursorCol, 66);
}

TEST_F(ErrorTrapTest, AnyKeyButEscPutsTheScreenColoursAndCursorBack) {
  const console::PageCells before = Page(0);
  for (const std::string& k : {std::string("a"), key::kEnter, key::kUp, key::kF5}) {
    SCOPED_TRACE(::testing::PrintToString(k));
    terminal_.Press(k);
    FailWith(53, "opening file");
    EXPECT_EQ(state().lastKey, k) << "the key that took the bar away is left for what follows";
    EXPECT_TRUE(Page(0) == before);
    EXPECT_EQ(console_.screen().foreground(), 4);
    EXPECT_EQ(console_.screen().background(), 1);
    EXPECT_EQ(console_.CursorRow(), 5);
    EXPECT_EQ(console_.CursorCol(), 7);
    EXPECT_FALSE(trap_.handling());
  }
}

TEST_F(ErrorTrapTest, TwoFailuresInARowShowTwoBarsEachWithItsLabel) {
  terminal_.Press("x");
  terminal_.Press("y");
  FailWith(76, "creating file");
  EXPECT_EQ(RowText(Shown(), 24, 2, 37), "An error occured while creating file");
  EXPECT_EQ(state().lastKey, "x");
  FailWith(52, "writing to file");
  EXPECT_EQ(RowText(Shown(), 24, 2, 39), "An error occured while writing to file");
  EXPECT_EQ(state().lastKey, "y");
}

TEST_F(ErrorTrapTest, TheKeyThatTakesTheBarAwayIsWhatTheDispatcherTestsNext) {
  // The dispatch of "a" fails as its first step ends; "q" takes the bar away,
  // and the stamp test after it sees "q".
  terminal_.Press("q");
  console_.MoveCursor(3, 3);
  {
    ScopedStepFault fault({1, 1}, 5);
    state().lastKey = "a";
    DispatchKey(editor_);
    EXPECT_TRUE(fault.fired());
  }
  EXPECT_EQ(console_.CellChar(3, 3), 176);
  EXPECT_EQ(static_cast<unsigned char>(
                state().canvas.glyphs.at(static_cast<std::size_t>(CellIndex(3, 3) - 1))),
            176);
}

TEST_F(ErrorTrapTest, AFunctionKeyPressedDuringTheBarOpensItsDialogAfterwards) {
  terminal_.Press(key::kF2);
  terminal_.Press("a");
  FailWith(53, "opening file");
  EXPECT_EQ(state().lastKey, "a") << "an armed F-key does not take the bar away";
  EXPECT_TRUE(opened_.empty()) << "no dialog opens under the bar";
  console_.ServiceKeyTraps();
  EXPECT_EQ(opened_, (std::vector<int>{2}));
}

TEST_F(ErrorTrapTest, WithTheTrapsDisarmedAFunctionKeyTakesTheBarAway) {
  for (int n = 1; n <= 4; ++n)
    console_.DisableKeyTrap(n);
  terminal_.Press(key::kF2);
  FailWith(53, "opening file");
  EXPECT_EQ(state().lastKey, key::kF2);
}

// Only a colour picked from a malformed picture leaves the pen where the
// console cannot take it; the bar then sets 7 on 0 instead of stopping.
TEST_F(ErrorTrapTest, APenOutsideTheConsoleRangesBecomesSevenOnZero) {
  state().pen.foreground = 140;
  state().pen.background = -3;
  terminal_.Press("a");
  FailWith(5, "checking key input");
  EXPECT_EQ(state().pen.foreground, 7);
  EXPECT_EQ(state().pen.background, 0);
  EXPECT_EQ(console_.screen().foreground(), 7);
  EXPECT_EQ(console_.screen().background(), 0);
  EXPECT_EQ(console_.CellAttr(25, 41), AttrOf(7, 0)) << "the swatch shows the new pen";
  EXPECT_EQ(console_.CursorRow(), 5);
  EXPECT_EQ(console_.CursorCol(), 7);
}

TEST_F(ErrorTrapTest, AFailureWhileAHiddenPageIsWrittenShowsItsBarOnTheShownPage) {
  console_.SelectPages(console::kDialogPage, console::kShownPage);
  console_.ClearScreen();
  console_.MoveCursor(2, 9);
  const console::PageCells hidden = Page(1);
  const console::PageCells shown = Page(0);
  terminal_.Press("a");
  FailWith(57, "preparing text data");

  EXPECT_EQ(RowText(Shown(), 24, 2, 43), "An error occured while preparing text data");
  EXPECT_TRUE(Page(1) == hidden) << "the bar is not drawn on the hidden page";
  EXPECT_TRUE(Page(0) == shown);
  EXPECT_EQ(console_.screen().activePage(), 1);
  EXPECT_EQ(console_.CursorRow(), 2);
  EXPECT_EQ(console_.CursorCol(), 9);
}

TEST_F(ErrorTrapTest, EscQuitsWithTheCodeOnTheScreenFoundAtStart) {
  terminal_.Press(key::kEsc);
  state().activityLabel = "opening file";
  try {
    RunStep([] { Fail(FailureCode::kFileNotFound); });
    FAIL() << "Esc on the bar must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 53) << "the failure's code is the exit status";
    EXPECT_FALSE(end.discardScreen);
  }
  const console::PageCells& page = Page(0);
  // The start screen as found, scrolled up by three lines by the report.
  EXPECT_EQ(RowText(page, 2, 1, 4), "$ ls");
  EXPECT_EQ(RowText(page, 4, 1, 12), "$ glyphsmith");
  EXPECT_EQ(RowText(page, 22), "Glyphsmith encountered errors. Code: 53 " + std::string(40, ' '));
  EXPECT_EQ(RowText(page, 23), std::string(80, ' '));
  EXPECT_EQ(RowText(page, 24), std::string(80, ' '));
  EXPECT_EQ(CellOf(page, 24, 1).attr, AttrOf(7, 0));
  EXPECT_EQ(CellOf(page, 25, 1).ch, '~') << "row 25 is as it was found";
  EXPECT_EQ(console_.CursorRow(), 24);
  EXPECT_EQ(console_.CursorCol(), 1);
}

// Esc on a bar that came while the import wrote its hidden page: the report
// goes on the page shown, the hidden one is left alone, and the code is the
// exit status.
TEST_F(ErrorTrapTest, EscOnABarOverAHiddenPageReportsOnTheShownPage) {
  console_.SelectPages(console::kDialogPage, console::kShownPage);
  console_.MoveCursor(2, 9);
  const console::PageCells hidden = Page(1);
  terminal_.Press(key::kEsc);
  state().activityLabel = "preparing text data";
  try {
    RunStep([] { Fail(FailureCode::kDeviceIoError); });
    FAIL() << "Esc on the bar must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 57);
  }
  EXPECT_EQ(RowText(Page(0), 22),
            "Glyphsmith encountered errors. Code: 57 " + std::string(40, ' '));
  EXPECT_EQ(RowText(Page(0), 2, 1, 4), "$ ls") << "on the screen found at start";
  EXPECT_TRUE(Page(1) == hidden);
  EXPECT_EQ(console_.screen().visualPage(), console::kShownPage);
  EXPECT_EQ(console_.screen().activePage(), console::kShownPage);
}

// The fake terminal, with something going wrong the first time keys are
// taken while the bar is up.
class FailingUnderTheBar final : public console::Terminal {
 public:
  FakeTerminal inner;
  const ErrorTrap* trap = nullptr;
  std::function<void()> failure;

  StartState Start() override { return inner.Start(); }
  void Show(const console::Frame& frame) override { inner.Show(frame); }
  void End(const console::Frame& frame) override { inner.End(frame); }
  void TakeKeys(std::vector<std::string>& presses) override {
    if (trap != nullptr && trap->handling() && failure) std::exchange(failure, nullptr)();
    inner.TakeKeys(presses);
  }
  void AwaitKeys() override { inner.AwaitKeys(); }
};

// One bar at a time: a failure reported while the bar waits, or met by the
// bar's own work, stops the program with its code (main reports it and ends
// with status 1) instead of raising a second bar that would take the keys.
TEST(ErrorTrap, AFailureWhileTheBarIsUpIsNotTrappedAgain) {
  struct Case {
    const char* what;
    std::function<void()> failure;
    int code;
  };
  const Case cases[] = {
      {"a step failing while the bar waits", [] { RunStep([] { Fail(FailureCode::kDiskFull); }); },
       61},
      {"the bar's key wait failing", [] { Fail(FailureCode::kDeviceIoError); }, 57},
      {"the bar's key wait running out of memory", [] { throw std::bad_alloc(); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingUnderTheBar terminal;
    console::Console console(terminal);
    Editor editor(console);
    ErrorTrap trap(editor);
    StartEditor(editor, {.functionKeys = {}, .armErrorTrap = [&] { ArmErrorTrap(trap); }});
    terminal.trap = &trap;
    terminal.failure = c.failure;
    terminal.inner.Press("a");
    terminal.inner.Press("b");
    editor.state.activityLabel = "opening file";
    try {
      // As RunStep hands a failure over.
      ReportFailure(CodeNumber(FailureCode::kFileNotFound));
      ADD_FAILURE() << "the program must stop";
    } catch (const UntrappedFailure& stop) {
      EXPECT_EQ(stop.code, c.code);
    }
    EXPECT_EQ(terminal.inner.pendingPresses(), 2u) << "no second bar took a key";
    EXPECT_EQ(RowText(terminal.inner.shownCells(), 24, 2, 36),
              "An error occured while opening file");
  }
}

TEST(ErrorTrap, AFailureBeforeArmingStopsTheProgramWithItsCode) {
  FakeTerminal terminal;
  console::Console console(terminal);
  Editor editor(console);
  ErrorTrap trap(editor);
  ScopedStepFault fault({1, 1}, 5);  // start-up step 1, before step 2 arms the trap
  try {
    StartEditor(editor, {.functionKeys = {}, .armErrorTrap = [&] { ArmErrorTrap(trap); }});
    FAIL() << "a failure before arming must not be trapped";
  } catch (const UntrappedFailure& failure) {
    EXPECT_EQ(failure.code, 5);
  }
  EXPECT_FALSE(trap.armed());
}

// With the real trap a cell whose colours cannot be set gets a bar, then its
// glyph in the pen colours, and the redraw goes on.
TEST_F(ErrorTrapTest, DrawCanvasWritesABadCellInThePenColoursAfterItsBar) {
  Canvas& canvas = state().canvas;
  canvas.glyphs.assign(1920, 'g');
  canvas.foreCodes.assign(1920, static_cast<char>(104));
  canvas.backCodes.assign(1920, static_cast<char>(102));
  canvas.foreCodes[1] = static_cast<char>(200);  // colour 100 in cell 2
  terminal_.Press("a");
  console_.SetColors(9, 3);
  console_.MoveCursor(1, 1);
  DrawCanvas(console_, canvas);
  EXPECT_EQ(console_.CellChar(1, 2), 'g');
  EXPECT_EQ(console_.CellAttr(1, 1), AttrOf(4, 2));
  EXPECT_EQ(console_.CellAttr(1, 2), AttrOf(4, 1)) << "the pen colours, set by the bar";
  EXPECT_EQ(console_.CellAttr(1, 3), AttrOf(4, 2));
  EXPECT_EQ(console_.CellAttr(24, 80), AttrOf(4, 2));
}

}  // namespace
}  // namespace glyphsmith
