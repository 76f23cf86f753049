/*
 * Asks for a name, writes the canvas glyphs to that file unchanged, then puts the dialog page back
 * on the shown page; an empty name skips only the file work.
 */
#include "files/text_export.h"

#include <cstdint>
#include <string>

#include "console/screen_pages.h"
#include "errors/step.h"
#include "files/file_prompt.h"

namespace glyphsmith {

void ExportText(Editor& editor, HostFile& file) {
  EditorState& st = editor.state;
  Position promptCursor;
  std::string name;
  // 1.
  RunStep([&] { name = PromptFileName(editor, promptCursor, kExportPrompt); });
  // 2. An empty name goes straight to step 7.
  if (!name.empty()) {
    // 3.
    RunStep([&] {
      st.activityLabel = "creating file";
      // UnixHostFile uses the length only when it writes in place, to reserve room before the
      // first byte.
      file.OpenForWriting(name, WriteMode::kReplaceSafely,
                          static_cast<std::int64_t>(st.canvas.glyphs.size()));
    });
    // 4.
    RunStep([&] { st.activityLabel = "writing to file"; });
    // 5.
    RunTextStep([&] { file.Write(st.canvas.glyphs); });
    // 6.
    RunStep([&] {
      st.activityLabel = "closing file";
      // A replacement file takes the old one's name only here, so the old content stands until
      // then.
      file.Close();
    });
  }
  // 7.
  RunStep([&] { editor.console.CopyPage(console::kDialogPage, console::kShownPage); });
  // 8.
  EndFileCommand(editor, promptCursor);
}

}  // namespace glyphsmith
