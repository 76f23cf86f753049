#pragma once

#include <string>
#include <string_view>

namespace glyphsmith::convert {

// Puts `bytes` at the output `path`, whatever it names:
// - "-": standard output, written directly;
// - a regular file, or a symbolic link to one: replaced whole or not at all.
//   The bytes go to a new file beside the target, which takes its place only
//   once complete; it keeps the old file's permission bits, and its owner
//   and group where the user may give them (root always; a group the user is
//   in; a group not kept gets the permissions of others), and a link stays a
//   link. A file the user may not write is refused, as the shell's `>`
//   refuses it;
// - a new name (a dangling link's target too): created the same way, with
//   the permissions of any new file (0666 less the umask);
// - a regular file the kernel's link to an open file (/proc/self/fd/N) leads
//   to, where no name leads to it any more: emptied and written directly;
// - anything else (a device, a FIFO, a Unix socket, which is connected to):
//   opened and written directly, never replaced.
// A terminal is refused: the formats written are bytes for a file, which
// would garble a terminal or act on it. While writing, a file-size limit or a
// reader that went away is an error, not a signal. After a failed write no
// part of the bytes is left in a file; what went into a pipe or a device is
// gone. SIGINT, SIGHUP or SIGTERM while a replacement is written removes the
// new file first, then ends the process as the signal would have. Throws
// ConvertFailure naming the output.
void WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace glyphsmith::convert
