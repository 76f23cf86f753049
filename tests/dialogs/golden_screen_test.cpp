// Golden screens: whole frames of the program's screens as the terminal is
// asked to show them, kept under tests/golden/ and compared cell for cell.
// After a deliberate change to one of these screens, rewrite the files with
//
//   GLYPHSMITH_REGENERATE_GOLDEN=1 build/test/tests/glyphsmith_tests --gtest_filter='GoldenScreen*'
//
// and read the diff of tests/golden/ before it is committed: it is the change
// a user will see.
//
// A .screen file is a line "glyphs", 25 lines of the 80 glyphs of a row in
// UTF-8 (through the one table, console/cp437.h) between two '|', a line
// "attributes", 25 lines of 80 attributes as two hex digits each, and a line
// "cursor <row> <col> <shown|hidden> <shape start> <shape stop>".

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "dialogs/brush_chooser.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/error_trap.h"
#include "dialogs/help_screen.h"
#include "editor/editor.h"
#include "editor/editor_session.h"
#include "editor/key_dispatcher.h"
#include "errors/failure.h"
#include "errors/step.h"
#include "files/file_prompt.h"
#include "support/fake_terminal.h"

#ifndef GLYPHSMITH_GOLDEN_DIR
#error "GLYPHSMITH_GOLDEN_DIR must name the folder of the golden screens"
#endif

namespace glyphsmith {
namespace {

using testing::FakeTerminal;
namespace key = testing::key;

constexpr std::string_view kGlyphsHeading = "glyphs";
constexpr std::string_view kAttributesHeading = "attributes";

std::string Hex2(int value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", value);
  return digits;
}

const console::Cell& CellOf(const console::Frame& frame, int row, int col) {
  return (*frame.cells)[static_cast<std::size_t>(console::CellOffset(row, col))];
}

std::string ScreenFileText(const console::Frame& frame) {
  std::string text = std::string(kGlyphsHeading) + "\n";
  for (int row = 1; row <= console::kRows; ++row) {
    text += '|';
    for (int col = 1; col <= console::kCols; ++col)
      text += console::GlyphUtf8(CellOf(frame, row, col).ch);
    text += "|\n";
  }
  text += std::string(kAttributesHeading) + "\n";
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col)
      text += Hex2(CellOf(frame, row, col).attr);
    text += '\n';
  }
  text += "cursor " + std::to_string(frame.cursorRow) + " " + std::to_string(frame.cursorCol) +
          (frame.cursorVisible ? " shown " : " hidden ") + std::to_string(frame.shapeStart) + " " +
          std::to_string(frame.shapeStop) + "\n";
  return text;
}

// A screen file cut into its cells: rows of 80 glyphs (each its UTF-8 bytes)
// and of 80 attributes (each two hex digits), and the cursor line.
struct ScreenCells {
  std::vector<std::vector<std::string>> glyphs;
  std::vector<std::vector<std::string>> attrs;
  std::string cursor;
  std::string error;  // what is wrong with the file's layout; empty when it is sound
};

std::size_t Utf8Length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

ScreenCells CutIntoCells(const std::string& text) {
  ScreenCells cells;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  const std::size_t expectedLines = 2 + 2 * console::kRows + 1;
  if (lines.size() != expectedLines) {
    cells.error =
        "has " + std::to_string(lines.size()) + " lines, not " + std::to_string(expectedLines);
    return cells;
  }
  if (lines[0] != kGlyphsHeading || lines[1 + console::kRows] != kAttributesHeading) {
    cells.error = "lacks its \"glyphs\" or \"attributes\" heading";
    return cells;
  }
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    std::vector<std::string> glyphs;
    if (line.size() >= 2 && line.front() == '|' && line.back() == '|') {
      for (std::size_t at = 1; at + 1 < line.size();) {
        const std::size_t length = std::min(Utf8Length(line[at]), line.size() - 1 - at);
        glyphs.push_back(line.substr(at, length));
        at += length;
      }
    }
    if (glyphs.size() != static_cast<std::size_t>(console::kCols)) {
      cells.error = "glyph row " + std::to_string(row) + " is not 80 glyphs between two '|'";
      return cells;
    }
    cells.glyphs.push_back(std::move(glyphs));

    const std::string& attrLine = lines[static_cast<std::size_t>(1 + console::kRows + row)];
    if (attrLine.size() != static_cast<std::size_t>(2 * console::kCols)) {
      cells.error = "attribute row " + std::to_string(row) + " is not 160 hex digits";
      return cells;
    }
    std::vector<std::string> attrs;
    for (std::size_t at = 0; at < attrLine.size(); at += 2)
      attrs.push_back(attrLine.substr(at, 2));
    cells.attrs.push_back(std::move(attrs));
  }
  cells.cursor = lines.back();
  return cells;
}

// The rows that differ, each shown as expected and actual with a caret under
// every cell that differs, and the cursor when it differs; empty when equal.
std::string Differences(const ScreenCells& expected, const ScreenCells& actual) {
  std::ostringstream out;
  int differing = 0;
  // `width` is how many columns a cell takes on the printed row.
  auto compareRows = [&](const char* what, const std::vector<std::vector<std::string>>& want,
                         const std::vector<std::vector<std::string>>& got, std::string_view open,
                         std::string_view close, std::size_t width) {
    for (std::size_t row = 0; row < want.size(); ++row) {
      if (want[row] == got[row]) continue;
      std::string wantText(open);
      std::string gotText(open);
      std::string carets(open.size(), ' ');
      for (std::size_t col = 0; col < want[row].size(); ++col) {
        wantText += want[row][col];
        gotText += got[row][col];
        const bool same = want[row][col] == got[row][col];
        carets += std::string(width, same ? ' ' : '^');
        if (!same) ++differing;
      }
      out << what << " row " << row + 1 << ":\n"
          << "  expected " << wantText << close << "\n"
          << "  actual   " << gotText << close << "\n"
          << "           " << carets << "\n";
    }
  };
  compareRows("glyph", expected.glyphs, actual.glyphs, "|", "|", 1);
  compareRows("attribute", expected.attrs, actual.attrs, "", "", 2);
  if (expected.cursor != actual.cursor) {
    out << "expected " << expected.cursor << "\n"
        << "actual   " << actual.cursor << "\n";
  }
  if (out.tellp() == 0) return {};
  return std::to_string(differing) + " cells differ\n" + out.str();
}

std::string GoldenPath(std::string_view name) {
  return std::string(GLYPHSMITH_GOLDEN_DIR) + "/" + std::string(name) + ".screen";
}

bool Regenerating() {
  const char* flag = std::getenv("GLYPHSMITH_REGENERATE_GOLDEN");
  return flag != nullptr && std::string_view(flag) == "1";
}

// Compares the frame with the golden file `name`, or rewrites the file when
// regenerating (the test is then reported as skipped: nothing was compared).
void ExpectGoldenScreen(std::string_view name, const console::Frame& frame) {
  const std::string actualText = ScreenFileText(frame);
  const std::string path = GoldenPath(name);
  if (Regenerating()) {
    std::ofstream(path, std::ios::binary) << actualText;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing; write it with GLYPHSMITH_REGENERATE_GOLDEN=1";
  std::ostringstream expectedText;
  expectedText << in.rdbuf();
  const ScreenCells expected = CutIntoCells(expectedText.str());
  ASSERT_EQ(expected.error, "") << path;
  const ScreenCells actual = CutIntoCells(actualText);
  ASSERT_EQ(actual.error, "");
  const std::string differences = Differences(expected, actual);
  EXPECT_TRUE(differences.empty()) << path << ":\n" << differences;
}

// The shell's screen the program starts on: it must not show through anywhere.
console::PageCells ShellScreen() {
  console::PageCells page = console::BlankPage(7);
  const std::string_view lines[] = {"$ ls", "notes.txt  pictures", "$ glyphsmith"};
  for (int row = 1; row <= 3; ++row) {
    const std::string_view line = lines[row - 1];
    for (std::size_t i = 0; i < line.size(); ++i)
      page[static_cast<std::size_t>(console::CellOffset(row, 1 + static_cast<int>(i)))].ch =
          static_cast<std::uint8_t>(line[i]);
  }
  return page;
}

// The program as main wires it, started on the shell's screen; a failure stops
// the test as an untrapped failure unless a test arms the trap itself.
struct Program {
  Program() {
    StartEditor(editor, {.functionKeys = {
                             [this] { ShowHelp(editor); }, [this] { ChooseForeground(editor); },
                             [this] { ChooseBackground(editor); }, [this] { ChooseBrush(editor); }},
                         .armErrorTrap = {}});
  }

  // Keys through the dispatcher, as the main loop hands them over.
  void Dispatch(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      editor.state.lastKey = k;
      DispatchKey(editor);
    }
  }

  // A small picture under the dialogs: shades across the rows the panels
  // cover, a line of typed text, and a pen other than the start-up one.
  void DrawPicture() {
    con.MoveCursor(2, 1);
    Dispatch({"t"});
    for (const char c : std::string_view("A picture under the dialogs"))
      Dispatch({std::string(1, c)});
    Dispatch({key::kEnter});
    for (const int row : {4, 12, 21, 23}) {
      con.MoveCursor(row, 5);
      for (int i = 0; i < 12; ++i)
        Dispatch({"q", "w", "e", "r", "a", "z"});
    }
    editor.state.pen.foreground = 12;
    editor.state.pen.background = 3;
    con.MoveCursor(2, 40);
    Dispatch({"r", key::kLeft, "g"});
  }

  // Opens dialog n through its trap as the main loop does; `keys` arrive one by
  // one while it waits, the last one closing it.
  void OpenDialog(int n, const std::vector<std::string>& keys) {
    terminal.Press(key::Extended(58 + n));
    for (const std::string& k : keys)
      terminal.Later({k});
    con.ServiceKeyTraps();
  }

  FakeTerminal terminal{ShellScreen(), 4, 1};
  console::Console con{terminal};
  Editor editor{con};
};

TEST(GoldenScreen, StartUp) {
  Program p;
  p.con.PollKey();
  ExpectGoldenScreen("startup", p.terminal.shownFrame());
}

// Each dialog as shown while it waited for the key that closed it.
TEST(GoldenScreen, Help) {
  Program p;
  p.DrawPicture();
  p.OpenDialog(1, {"x"});
  ExpectGoldenScreen("help", p.terminal.shownFrame());
}

TEST(GoldenScreen, ForegroundChooser) {
  Program p;
  p.DrawPicture();
  p.OpenDialog(2, {key::kRight, key::kEnter});
  ExpectGoldenScreen("foreground_chooser", p.terminal.shownFrame());
}

TEST(GoldenScreen, BackgroundChooser) {
  Program p;
  p.DrawPicture();
  p.OpenDialog(3, {key::kEnter});
  ExpectGoldenScreen("background_chooser", p.terminal.shownFrame());
}

TEST(GoldenScreen, BrushChooser) {
  Program p;
  p.DrawPicture();
  p.OpenDialog(4, {key::kDown, key::kEnter});
  ExpectGoldenScreen("brush_chooser", p.terminal.shownFrame());
}

TEST(GoldenScreen, FileNamePrompt) {
  Program p;
  p.DrawPicture();
  p.terminal.Type("pic.gsp");
  p.terminal.Later({key::kEnter});
  Position promptCursor;
  EXPECT_EQ(PromptFileName(p.editor, promptCursor, kSavePrompt), "pic.gsp");
  ExpectGoldenScreen("filename_prompt", p.terminal.shownFrame());
}

TEST(GoldenScreen, ErrorBar) {
  Program p;
  p.DrawPicture();
  ErrorTrap trap(p.editor);
  ArmErrorTrap(trap);
  p.terminal.Later({"x"});
  p.editor.state.activityLabel = "writing to file";
  RunStep([] { Fail(FailureCode::kIllegalFunctionCall); });
  ExpectGoldenScreen("error_bar", p.terminal.shownFrame());
}

}  // namespace
}  // namespace glyphsmith
