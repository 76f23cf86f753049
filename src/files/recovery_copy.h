#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace glyphsmith {

// A picture that has not been kept in a file when the program ends is written
// as an ordinary picture file into the recovery folder, to be loaded with "l".
// The copy is a safety net: it is never asked for, never reported and never
// allowed to change how the program ends.

inline constexpr std::size_t kRecoveryCopiesKept = 20;

// Reads one environment variable; nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// $XDG_STATE_HOME/glyphsmith, or $HOME/.local/state/glyphsmith where
// XDG_STATE_HOME is unset, empty or not absolute (such a value is to be
// ignored). "" where HOME is unset, empty or not absolute too: there is no
// home to write into.
std::string RecoveryFolder(const EnvironmentLookup& lookup);

// "recovered-YYYYMMDD-HHMMSS-PID.gsm" for the local time `when`.
std::string RecoveryCopyName(const std::tm& when, pid_t pid);

// Of the names found in the folder, the recovery copies beyond the newest
// `kept`, oldest first. Copies are ordered by the time in their name, then by
// the process number; names of any other form are never chosen.
std::vector<std::string> CopiesBeyondNewest(std::vector<std::string> names, std::size_t kept);

// Writes the three layers as a picture file called `name` in `folder`,
// creating the folder and its missing parents with mode 0700. The file is
// written under a temporary name with mode 0600 and renamed, so a copy is
// whole or absent; nothing is synced. No copy is begun that the file size
// limit would cut short, and memory running out leaves nothing behind. A
// folder that is not this user's alone, owned by another user or writable by
// the group or others, is not used: no copy is written into it. Then
// the copies beyond the newest kRecoveryCopiesKept are removed, the one just
// written always counted among those kept. Returns whether the copy was
// written; never throws, and never ends the program by SIGXFSZ or SIGPIPE.
bool WriteRecoveryCopy(const Canvas& canvas, const std::string& folder,
                       const std::string& name) noexcept;

// At the program's end: a copy of the canvas when it differs from the kept
// one, named by the time now and this process, in the folder the environment
// gives. Returns whether a copy was written; never throws.
bool LeaveRecoveryCopy(const EditorState& state) noexcept;

}  // namespace glyphsmith
