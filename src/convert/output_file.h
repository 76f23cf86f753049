#pragma once

#include <string>
#include <string_view>

namespace glyphsmith::convert {

// Puts `bytes` at `path` whole or not at all: they are written to a new file
// beside it, which takes the path's place only once it is complete, so a failed
// write leaves no partial file and an existing file as it was. The new file
// has the permissions a newly created file gets (0666 less the umask). Throws
// ConvertFailure naming the path.
void ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace glyphsmith::convert
