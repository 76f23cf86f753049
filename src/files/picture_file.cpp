#include "files/picture_file.h"

#include <cstdint>
#include <new>
#include <string>

#include "art/picture_lines.h"
#include "console/screen_pages.h"
#include "editor/canvas.h"
#include "editor/status_line.h"
#include "errors/step.h"
#include "files/file_prompt.h"

namespace glyphsmith {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// What a save writes: each layer and its line end.
std::int64_t SavedLength(const Canvas& canvas) {
  return static_cast<std::int64_t>(canvas.glyphs.size() + canvas.foreCodes.size() +
                                   canvas.backCodes.size() + 3 * kLineEnd.size());
}

// The layer and its line end go in one write: one step, one bar at most. A
// line that cannot be made in memory gives the file up as a failed write
// does, so the close cannot put a file without that layer in place of the
// old picture.
void WriteLayer(HostFile& file, const std::string& layer) {
  std::string line;
  try {
    line = art::PictureFileLine(layer);
  } catch (const std::bad_alloc&) {
    file.Abandon();
    throw;
  }
  file.Write(line);
}

}  // namespace

std::string PictureFileBytes(const Canvas& canvas) {
  return art::PictureFileBytes(canvas.glyphs, canvas.foreCodes, canvas.backCodes);
}

void SavePicture(Editor& editor, HostFile& file) {
  EditorState& st = editor.state;
  Position promptCursor;
  std::string name;
  const FailureTally tally;
  // 1.
  RunStep([&] { name = PromptFileName(editor, promptCursor, kSavePrompt); });
  // 2. An empty name goes straight to step 9.
  if (!name.empty()) {
    // 3.
    RunStep([&] {
      st.activityLabel = "creating file";
      file.OpenForWriting(name, WriteMode::kReplaceSafely, SavedLength(st.canvas));
    });
    // 4.
    RunStep([&] { st.activityLabel = "writing to file"; });
    // 5.
    RunTextStep([&] { WriteLayer(file, st.canvas.glyphs); });
    // 6.
    RunTextStep([&] { WriteLayer(file, st.canvas.foreCodes); });
    // 7.
    RunTextStep([&] { WriteLayer(file, st.canvas.backCodes); });
    // 8.
    RunStep([&] {
      st.activityLabel = "closing file";
      file.Close();
    });
    // Only a file that holds the whole picture counts as its saved form.
    if (tally.Clean()) st.keptCanvas.Keep(st.canvas);
  }
  // 9.
  RunStep([&] { editor.console.CopyPage(console::kDialogPage, console::kShownPage); });
  // 10.
  EndFileCommand(editor, promptCursor);
}

void LoadPicture(Editor& editor, HostFile& file) {
  console::Console& con = editor.console;
  EditorState& st = editor.state;
  Position promptCursor;
  std::string name;
  // 1.
  RunStep([&] { name = PromptFileName(editor, promptCursor, kLoadPrompt); });
  // 2.
  if (name.empty()) {
    RunStep([&] { con.CopyPage(console::kDialogPage, console::kShownPage); });
    // 15.
    EndFileCommand(editor, promptCursor);
    return;
  }
  const FailureTally tally;
  // 3.
  RunStep([&] {
    st.activityLabel = "opening file";
    file.OpenForReading(name);
  });
  // 4.
  RunStep([&] { st.activityLabel = "reading from file"; });
  // 5. A line that cannot be read leaves its layer as it was.
  RunTextStep([&] { st.canvas.glyphs = file.ReadLine(); });
  // 6.
  RunTextStep([&] { st.canvas.foreCodes = file.ReadLine(); });
  // 7.
  RunTextStep([&] { st.canvas.backCodes = file.ReadLine(); });
  // 8.
  RunStep([&] {
    st.activityLabel = "closing file";
    file.Close();
  });
  // A load that met a failure left the old picture, or a mixture of it and
  // the file, which no file holds.
  if (tally.Clean()) st.keptCanvas.Keep(st.canvas);
  // 9. The whole screen, the prompt bar included, becomes blanks in 14 on 1.
  RunStep([&] {
    con.SetColors(14, 1);
    con.ClearScreen();
  });
  // 10. The typing mark's column stays blank, as typing mode is off.
  RunStep([&] {
    con.MoveCursor(25, 1);
    con.PutText(statusTitle);
  });
  // 11.
  RunStep([&] {
    con.MoveCursor(1, 1);
    st.activityLabel = "drawing image from memory";
  });
  // 12.
  RunStep([&] { DrawCanvas(con, st.canvas); });
  // 13.
  RunStep([&] {
    ShowSwatch(con, st.pen);
    ShowBrushMark(con, st.pen);
  });
  // 14.
  RunStep([&] {
    con.SetColors(st.pen.foreground, st.pen.background);
    con.MoveCursor(st.cursorMark.row, st.cursorMark.col);
  });
  // 15.
  EndFileCommand(editor, promptCursor);
}

}  // namespace glyphsmith
