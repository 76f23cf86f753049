#include "terminal/unix_terminal.h"

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "errors/failure.h"
#include "terminal/cursor_report.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_session.h"
#include "terminal/tty_restore.h"

// The binding keeps to the system calls and their order; what it reads and
// writes is worked out by the pure units it includes. On the keystroke path a
// key costs the wait, the read and the write of its frame: the terminal is read
// only when the wait saw input (or a read filled its buffer, so more may wait),
// and the signal pipe only when a handler has written to it. The session holds
// the tty, the input side reads it and the output side writes it; this class
// only puts them in order.

namespace glyphsmith::terminal {

namespace {

int Clamp(int value, int high) {
  return value < 1 ? 1 : value > high ? high : value;
}

}  // namespace

struct UnixTerminal::Impl {
  TerminalSession session;
  TerminalInput input{session};
  TerminalOutput output{session};
  bool started = false;
  bool ended = false;

  bool Inactive() const { return !started || ended || session.gone(); }
  console::Terminal::StartState Start();
  bool DrainWake();
};

console::Terminal::StartState UnixTerminal::Impl::Start() {
  input.SetCharset(LocaleCharset());
  const bool utf8 = input.charset().utf8();
  if (!utf8) {
    // Said before the alternate screen hides it, so it is still there after exit.
    constexpr std::string_view kNote =
        "glyphsmith: the locale's character set is not UTF-8; line and block glyphs are "
        "approximated.\n";
    WriteAll(STDERR_FILENO, kNote);
  }
  session.TakeOver();
  // Asked first, on the normal screen (that is the cursor the program notes),
  // so that the answer travels while terminfo is read.
  const bool asked = input.AskCursorPosition();

  const char* term = std::getenv("TERM");
  const TerminalCaps caps = TerminalCaps::FromTerminfo(term, utf8);
  input.SetDialect(term);
  output.Start(caps);
  session.ReadSize();
  const CursorPosition cursor = asked ? input.AwaitCursorReport() : CursorPosition{};
  session.TakeScreen(caps);
  started = true;

  // The content of the normal screen cannot be read back: page 0 starts blank
  // and the alternate screen keeps the user's screen safe until the end.
  console::Terminal::StartState start;
  start.cells = console::BlankPage(7);
  start.cursorRow = Clamp(cursor.row, console::kRows);
  start.cursorCol = Clamp(cursor.col, console::kCols);
  return start;
}

// Returns whether the display has to be painted again from scratch.
bool UnixTerminal::Impl::DrainWake() {
  const TerminalSession::Wake wake = session.DrainWake();
  if (wake.repaint) output.Invalidate(wake.sizeRead);
  return wake.repaint;
}

UnixTerminal::UnixTerminal() : impl_(std::make_unique<Impl>()) {}

UnixTerminal::~UnixTerminal() = default;

console::Terminal::StartState UnixTerminal::Start() {
  if (impl_->started || impl_->ended) return {};
  return impl_->Start();
}

void UnixTerminal::Show(const console::Frame& frame) {
  Impl& t = *impl_;
  if (t.Inactive()) return;
  t.output.Keep(frame);
  t.DrainWake();
  if (!t.output.Paint()) t.session.Gone();
}

void UnixTerminal::End(const console::Frame& frame) {
  Impl& t = *impl_;
  if (t.ended) return;
  t.ended = true;
  // Ended by a signal: the screen is left as a death by it always left it.
  if (!t.started || t.session.gone() || tty_restore::EndingSignal() != 0) {
    t.session.Release();
    return;
  }
  t.output.Keep(frame);
  bool shown = false;
  try {
    t.DrainWake();
    shown = t.output.Paint();
  } catch (const std::exception&) {
    // The terminal is given back all the same.
  }
  t.session.Release();
  if (shown) {
    t.output.LeaveText({.utf8 = t.input.charset().utf8(), .crlf = !t.session.AddsCarriageReturn()});
  }
}

void UnixTerminal::TakeKeys(std::vector<std::string>& presses) {
  TakeKeysUpTo(presses, static_cast<std::size_t>(-1));
}

void UnixTerminal::TakeKeysUpTo(std::vector<std::string>& presses, std::size_t room) {
  Impl& t = *impl_;
  if (t.Inactive()) return;
  // Every wait for a key comes here, so a signal recorded as the program's
  // end is taken up between two keys, or in a prompt, a dialog or the error
  // bar as they wait; a command that does not wait runs to its end first.
  // main dies by the signal once the picture is kept and the terminal given back.
  if (tty_restore::EndingSignal() != 0) throw ProgramEnd{0};
  if (t.DrainWake() && t.output.haveFrame() && !t.output.Paint()) t.session.Gone();
  t.input.Take(presses, room);
}

void UnixTerminal::AwaitKeys() {
  Impl& t = *impl_;
  // The recorded end first: its report on the wake pipe may have been read
  // already by a repaint.
  if (t.Inactive() || tty_restore::EndingSignal() != 0) return;
  t.input.Await();
}

}  // namespace glyphsmith::terminal
