#include "files/file_commands.h"

#include <string_view>

#include "files/file_prompt.h"
#include "files/picture_file.h"
#include "files/text_export.h"

namespace glyphsmith {

namespace {

// Asks for the name; the file work of each command comes after the prompt.
// Until a command has its file work, every name ends it as a cancel does.
FileCommand PromptOnly(std::string_view promptText) {
  return [promptText](Editor& editor) {
    Position promptCursor;
    PromptFileName(editor, promptCursor, promptText);
    CancelFileCommand(editor, promptCursor);
  };
}

}  // namespace

FileCommands MakeFileCommands(HostFile& file) {
  return {
      .save = [&file](Editor& editor) { SavePicture(editor, file); },
      .exportText = [&file](Editor& editor) { ExportText(editor, file); },
      .load = [&file](Editor& editor) { LoadPicture(editor, file); },
      .import = PromptOnly(kImportPrompt),
  };
}

}  // namespace glyphsmith
