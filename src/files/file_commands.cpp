#include "files/file_commands.h"

#include <string>
#include <string_view>

#include "files/file_prompt.h"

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

FileCommands MakeFileCommands() {
  return {
      .save = PromptOnly(kSavePrompt),
      .exportText = PromptOnly(kExportPrompt),
      .load = PromptOnly(kLoadPrompt),
      .import = PromptOnly(kImportPrompt),
  };
}

}  // namespace glyphsmith
