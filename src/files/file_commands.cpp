/*
 * Binds the four file commands to one HostFile, so whoever runs them passes only the Editor. The
 * lambdas hold the file by reference and own nothing.
 */
#include "files/file_commands.h"

#include "files/picture_file.h"
#include "files/text_export.h"
#include "files/text_import.h"

namespace glyphsmith {

FileCommands MakeFileCommands(HostFile& file) {
  return {
      .save = [&file](Editor& editor) { SavePicture(editor, file); },
      .exportText = [&file](Editor& editor) { ExportText(editor, file); },
      .load = [&file](Editor& editor) { LoadPicture(editor, file); },
      .import = [&file](Editor& editor) { ImportText(editor, file); },
  };
}

}  // namespace glyphsmith
