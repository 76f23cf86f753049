#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/screen_pages.h"
#include "dialogs/brush_chooser.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/error_trap.h"
#include "dialogs/help_screen.h"
#include "editor/editor.h"
#include "editor/editor_session.h"
#include "editor/program_entry.h"
#include "errors/failure.h"
#include "files/file_commands.h"
#include "files/recovery_copy.h"
#include "files/unix_host_file.h"
#include "terminal/tty_restore.h"
#include "terminal/unix_terminal.h"

namespace {

using namespace glyphsmith;

// Runs the editor on the controlling terminal. Returns the exit status; the
// terminal has been given back by the time it returns, so anything printed
// afterwards lands on the user's normal screen.
int RunEditor() {
  std::optional<int> untrapped;
  int status = 0;
  {
    terminal::UnixTerminal terminal;
    console::Console console(terminal);
    Editor editor(console);
    // Destroyed as the program ends, a quit from the error bar included, which
    // drops a safe replacement still in progress: the old file stays as it was.
    HostCalls calls = HostCalls::Real();
    calls.ending = [] { return terminal::tty_restore::EndingSignal() != 0; };
    UnixHostFile file(std::move(calls));
    editor.fileCommands = MakeFileCommands(file);
    ErrorTrap trap(editor);
    try {
      StartEditor(editor,
                  {.functionKeys = {
                       [&editor] { ShowHelp(editor); }, [&editor] { ChooseForeground(editor); },
                       [&editor] { ChooseBackground(editor); }, [&editor] { ChooseBrush(editor); }},
                   .armErrorTrap = [&trap] { ArmErrorTrap(trap); }});
      RunMainLoop(editor);
    } catch (const ProgramEnd& end) {
      status = end.status;
      if (end.discardScreen) console.CopyPage(console::kStartScreenPage, console::kShownPage);
    } catch (const UntrappedFailure& failure) {
      untrapped = failure.code;
      // The screen found at start comes back, so that only the report below
      // is left on the user's screen, not the picture.
      console.CopyPage(console::kStartScreenPage, console::kShownPage);
    }
    // Before the terminal is given back: a signal that comes meanwhile is
    // only recorded, so it cannot cut the copy short.
    LeaveRecoveryCopy(editor.state);
    console.End();
  }
  // A signal that ended the program between two keys, or came while it was
  // ending on its own: the process dies by it, so that its parent sees the
  // same end as ever.
  if (const int sig = terminal::tty_restore::EndingSignal(); sig != 0) {
    terminal::tty_restore::EndBySignal(sig);
  }
  if (untrapped) {
    const std::string_view message = FailureMessage(*untrapped);
    std::fprintf(stderr,
                 "glyphsmith: stopped by an error it could not recover from: %.*s (code %d)\n",
                 static_cast<int>(message.size()), message.data(), *untrapped);
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tail = glyphsmith::CommandTail(argc, argv);
  if (!glyphsmith::TailStartsEditor(tail)) {
    const std::string_view text = glyphsmith::InfoText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  try {
    return RunEditor();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glyphsmith: %s\n", e.what());
    return 1;
  }
}
