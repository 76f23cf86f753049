/*
 * Presents pending screen changes before either key call turns to the keyboard, and brackets them
 * with the terminal's start and end.
 */
#include "console/console.h"

namespace glyphsmith::console {

namespace {

TextScreen StartScreen(Terminal& terminal) {
  const Terminal::StartState start = terminal.Start();
  return TextScreen(start.cells, start.cursorRow, start.cursorCol);
}

}  // namespace

// Members initialise in declaration order, so the terminal has started before the keyboard is
// built on it.
Console::Console(Terminal& terminal)
    : terminal_(terminal),
      screen_(StartScreen(terminal)),
      keyboard_(terminal, [this] { screen_.RingBell(); }) {}

Console::~Console() {
  try {
    End();
  } catch (...) {
    // The terminal binding restores itself on its own as a last resort.
  }
}

void Console::Present() {
  // A revision of 0 would match the initial shownRevision_, so shownOnce_ forces the first frame
  // out.
  if (shownOnce_ && screen_.revision() == shownRevision_) return;
  shownRevision_ = screen_.revision();
  shownOnce_ = true;
  terminal_.Show(screen_.TakeFrame());
}

std::string Console::PollKey() {
  Present();
  std::string key = keyboard_.PollKey();
  if (!key.empty()) return key;
  // Until ServiceKeyTraps clears the flag, later empty polls wait below instead of spinning.
  if (keyboard_.TrapDue() && !dueTrapReported_) {
    dueTrapReported_ = true;
    return key;
  }
  terminal_.AwaitKeys();
  return keyboard_.PollKey();
}

void Console::WaitForKey() {
  Present();
  keyboard_.WaitForKey();
}

void Console::End() {
  if (ended_) return;
  // Set first, so the destructor does not retry an end that threw.
  ended_ = true;
  terminal_.End(screen_.TakeFrame());
}

}  // namespace glyphsmith::console
