#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"

namespace glyphsmith {

// The prompt texts of the four file commands; the typed name follows each.
inline constexpr std::string_view kSavePrompt = "Save filename: ";
inline constexpr std::string_view kExportPrompt = "Export filename: ";
inline constexpr std::string_view kLoadPrompt = "Load filename: ";
inline constexpr std::string_view kImportPrompt = "Import filename: ";

// Notes the cursor in promptCursor, keeps the screen on the dialog page, draws
// the bar on rows 23-25 and reads the name after the prompt text. The bar
// stays; "" means the user cancelled.
std::string PromptFileName(Editor& editor, Position& promptCursor, std::string_view promptText);

// Every file command's last step: pen colours and the cursor noted by the
// prompt back, the cursor visible, the label "UNKNOWN".
void EndFileCommand(Editor& editor, const Position& promptCursor);

// The cancel path of an empty name: the screen from before the prompt comes
// back, then EndFileCommand.
void CancelFileCommand(Editor& editor, const Position& promptCursor);

}  // namespace glyphsmith
