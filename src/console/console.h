#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace glyphsmith::console {

// The console layer as the program sees it: the text screen and the keyboard
// over one terminal. Writing goes only into the pages; the terminal is brought
// up to date when the program polls or waits for a key and when it ends, so a
// redraw of 1920 cells costs no output until the next poll.
class Console {
 public:
  explicit Console(Terminal& terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Text screen.
  void SetColors(int foreground, int background) { screen_.SetColors(foreground, background); }
  void MoveCursor(int row, int col) { screen_.MoveCursor(row, col); }
  void SetCursorShape(int visible, std::optional<int> start = std::nullopt,
                      std::optional<int> stop = std::nullopt) {
    screen_.SetCursorShape(visible, start, stop);
  }
  void PutText(std::string_view text) { screen_.PutText(text); }
  // PutText of the one-character text holding `code`.
  void PutChar(std::uint8_t code) {
    const char c = static_cast<char>(code);
    screen_.PutText(std::string_view(&c, 1));
  }
  void PutLine(std::string_view text) { screen_.PutLine(text); }
  // Every byte as its glyph, control codes too; deferred wrap, no fit rule.
  void PutGlyphs(std::string_view glyphs) { screen_.PutGlyphs(glyphs); }
  // Sounds the terminal bell with the next frame, as code 7 does.
  void Beep() { screen_.RingBell(); }
  int CursorRow() const { return screen_.CursorRow(); }
  int CursorCol() const { return screen_.CursorCol(); }
  int CellChar(int row, int col) { return screen_.CellChar(row, col); }
  int CellAttr(int row, int col) { return screen_.CellAttr(row, col); }
  void ClearScreen() { screen_.ClearScreen(); }
  void CopyPage(int from, int to) { screen_.CopyPage(from, to); }
  void SelectPages(int active, int visual) { screen_.SelectPages(active, visual); }

  // Keyboard. PollKey never waits for the program's sake: when no key is
  // waiting it sleeps until the terminal has input, which nothing can observe,
  // since nothing happens without a key. A trap that has become due is
  // reported by one empty poll without sleeping, so the main loop can service
  // it; a caller that does not service traps (the error bar) then sleeps too.
  std::string PollKey();
  void WaitForKey();
  void SetKeyTrapHandler(int n, Keyboard::Handler handler) {
    keyboard_.SetKeyTrapHandler(n, std::move(handler));
  }
  void EnableKeyTrap(int n) { keyboard_.EnableKeyTrap(n); }
  void DisableKeyTrap(int n) { keyboard_.DisableKeyTrap(n); }
  void ServiceKeyTraps() {
    dueTrapReported_ = false;
    keyboard_.ServiceKeyTraps();
  }

  // Shows the last frame and gives the terminal back. Idempotent; also run by
  // the destructor.
  void End();

  const TextScreen& screen() const { return screen_; }

 private:
  void Present();

  Terminal& terminal_;
  TextScreen screen_;
  Keyboard keyboard_;
  std::uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;
  bool ended_ = false;
  bool dueTrapReported_ = false;  // an empty poll has returned for the due trap
};

}  // namespace glyphsmith::console
