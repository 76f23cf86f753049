#include "files/text_import.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen_pages.h"
#include "editor/canvas.h"
#include "editor/status_line.h"
#include "errors/step.h"
#include "files/file_prompt.h"

namespace glyphsmith {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr int kProgressForeground = 14;  // yellow
constexpr int kTitleForeground = 14;
constexpr int kTitleBackground = 1;
constexpr char kForeCode = static_cast<char>(kColourCodeBase + 7);
constexpr char kBackCode = static_cast<char>(kColourCodeBase + 0);
constexpr auto kCells = static_cast<std::size_t>(kCanvasCells);

// Every byte takes at least one cell but a carriage return before a line
// feed, which may take none when the cursor stands in column 80, and the line
// feed after it takes one: the counter reaches 1920 within this many bytes, and
// no byte beyond can reach the canvas. A buffer sized from a length that was
// found only at the second asking (step 9) is cut here rather than made as long
// as the file.
constexpr std::int32_t kMostBytesLaidOut = 2 * kCanvasCells;

// No length query has answered yet.
constexpr std::int32_t kLengthNotFound = -1;

}  // namespace

void ImportText(Editor& editor, HostFile& file) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  Canvas& canvas = st.canvas;
  Position promptCursor;
  std::string name;
  std::string buffer;
  // The CellIndex of the next cell to fill: one more than glyphs is long while
  // the layout runs. A pass starts below 1920 and adds at most 80, so it
  // stays well inside the 16 bits it was given.
  int counter = 1;

  // 1.
  RunStep([&] { name = PromptFileName(editor, promptCursor, kImportPrompt); });
  // 2. The screen from before the prompt comes back, then step 33.
  if (name.empty()) {
    CancelFileCommand(editor, promptCursor);
    return;
  }
  // 3.
  RunStep([&] {
    st.activityLabel = "opening file";
    file.OpenForRawAccess(name);
  });
  // 4.
  RunStep([&] { st.activityLabel = "rearranging memory"; });
  // 5.
  RunTextStep([&] { buffer.assign(kCells, ' '); });
  // 6.
  RunTextStep([&] { canvas.foreCodes.assign(kCells, kForeCode); });
  // 7.
  RunTextStep([&] { canvas.backCodes.assign(kCells, kBackCode); });
  // 8. A length that cannot be found counts as short: step 9 runs and asks
  // again.
  bool shortFile = true;
  std::int32_t foundLength = kLengthNotFound;
  RunStep([&] {
    foundLength = file.Length();
    shortFile = foundLength < kCanvasCells;
  });
  if (shortFile) {
    // 9.
    RunTextStep([&] {
      foundLength = file.Length();
      const std::int32_t length = std::clamp(foundLength, std::int32_t{0}, kMostBytesLaidOut);
      buffer.assign(static_cast<std::size_t>(length), '\0');
    });
  }
  // An export is exactly 1920 bytes with no line ends, and whatever line
  // feeds its layer held were not row ends: such a file is laid out as it
  // stands, so an export comes back cell for cell. Only a ragged text of that
  // very length loses its rows.
  const bool lineFeedsEndRows = foundLength != kCanvasCells;
  // 10.
  RunStep([&] { st.activityLabel = "reading from file"; });
  // 11. A file shorter than the buffer leaves the rest of it as it was.
  RunTextStep([&] {
    const std::string bytes = file.ReadBytes(0, buffer.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
  });
  // 12.
  RunStep([&] { st.activityLabel = "preparing text data"; });
  // 13.
  RunStep([&] { canvas.glyphs.clear(); });
  // 14.
  RunStep([&] { counter = 1; });
  // 15. On the page shown, over the old picture and the prompt bar.
  RunStep([&] {
    con.MoveCursor(1, 1);
    con.SetColors(kProgressForeground, 0);
    con.PutText("Importing...");
  });
  // 16. Page 1 still holds the screen the prompt saved; it is written over,
  // never cleared, since only its cursor matters.
  RunStep([&] { con.SelectPages(console::kDialogPage, console::kShownPage); });
  // 17.
  RunStep([&] {
    con.MoveCursor(1, 1);
    con.SetColors(7, 0);
  });

  // One pass of steps 19 to 22; `endsRow` for a carriage return that a line
  // feed directly follows.
  const auto layOut = [&](bool endsRow, char byte) {
    std::string piece;
    // 19. A test that cannot be worked out lets the pass go on.
    bool room = true;
    RunStep([&] { room = counter < kCanvasCells; });
    if (!room) return;
    if (endsRow) {
      // 20. A row end counts from the page-1 cursor, not from the counter:
      // after a control code the two have drifted apart, and so do the rows.
      RunTextStep([&] {
        const int col = con.CursorCol();
        piece.assign(static_cast<std::size_t>(kCanvasCols - col), ' ');
        counter = counter - col + kCanvasCols;
      });
    } else {
      // 21.
      RunTextStep([&] {
        ++counter;
        piece.assign(1, byte);
      });
    }
    // 22.
    RunStep([&] {
      WithTextMemory([&] { canvas.glyphs.append(piece); });
      con.PutText(piece);
    });
  };
  // 18.
  for (std::size_t p = 0; p < buffer.size(); ++p) {
    const char byte = buffer[p];
    const bool endsRow =
        byte == kCarriageReturn && p + 1 < buffer.size() && buffer[p + 1] == kLineFeed;
    // The Unix-line-end rule, for every file but one of the export's length: a
    // line feed that no carriage return directly precedes ends its row as if
    // one did, so a Unix text keeps its lines. The line feed itself still takes
    // its own pass and lands in column 80. A lone carriage return stays an
    // ordinary byte.
    if (lineFeedsEndRows && byte == kLineFeed && (p == 0 || buffer[p - 1] != kCarriageReturn)) {
      layOut(true, kCarriageReturn);
    }
    layOut(endsRow, byte);
  }

  // 23.
  RunTextStep([&] {
    if (canvas.glyphs.size() < kCells) canvas.glyphs.resize(kCells, ' ');
  });
  // 24.
  RunStep([&] {
    if (canvas.glyphs.size() > kCells) canvas.glyphs.resize(kCells);
  });
  // 25.
  RunStep([&] {
    st.activityLabel = "closing file";
    file.Close();
  });
  // 26.
  RunStep([&] { con.CopyPage(console::kDialogPage, console::kShownPage); });
  // 27.
  RunStep([&] { con.SelectPages(console::kShownPage, console::kShownPage); });
  // 28.
  RunStep([&] {
    con.SetColors(7, 0);
    con.ClearScreen();
  });
  // 29.
  RunStep([&] {
    con.SetColors(kTitleForeground, kTitleBackground);
    con.MoveCursor(25, 1);
    con.PutText(statusTitle);
  });
  // 30.
  RunStep([&] {
    con.MoveCursor(1, 1);
    st.activityLabel = "drawing image from memory";
  });
  // 31.
  RunStep([&] {
    st.pen.foreground = 7;
    st.pen.background = 0;
    con.SetColors(7, 0);
  });
  // 32.
  RunStep([&] {
    DrawCanvas(con, canvas);
    ShowSwatch(con, st.pen);
    ShowBrushMark(con, st.pen);
    con.SetColors(st.pen.foreground, st.pen.background);
    con.MoveCursor(st.cursorMark.row, st.cursorMark.col);
  });
  // 33.
  EndFileCommand(editor, promptCursor);
}

}  // namespace glyphsmith
