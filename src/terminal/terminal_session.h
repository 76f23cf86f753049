#pragma once

#include <termios.h>

#include <string_view>

#include "terminal/terminal_caps.h"

namespace glyphsmith::terminal {

// Whole writes or failure; a signal in the middle is not a failure.
bool WriteAll(int fd, std::string_view bytes);

// The program's hold on its tty, from opening it to giving it back: the mode
// found and the raw mode, the signal handlers (tty_restore.h) with their
// reports of a resize or a resume after a stop, the window's size, and the
// end, whichever way it comes.
class TerminalSession {
 public:
  // Opens the controlling terminal, or standard input where that is one.
  // Throws std::runtime_error when there is none.
  TerminalSession();
  // Gives the terminal back, if still taken, and closes what was opened.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int fd() const { return fd_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  bool gone() const { return gone_; }
  // Whether the terminal, in the mode found, turns a line feed into CR LF.
  bool AddsCarriageReturn() const;

  // Raw mode and the signal handlers.
  void TakeOver();
  // Takes the screen (alternate screen, bracketed paste) and records how to
  // give it back, on every way out.
  void TakeScreen(const TerminalCaps& caps);
  void ReadSize();

  struct Wake {
    bool repaint = false;   // the display has to be painted again from scratch
    bool sizeRead = false;  // after a resize or a resume
  };
  // Takes the signal handlers' reports since the last call.
  Wake DrainWake();

  bool Write(std::string_view bytes) const { return WriteAll(fd_, bytes); }
  // Gives the terminal back; safe to call more than once.
  void Release();
  // The terminal hung up or takes no more output: ends the program. The
  // terminal is given back, as far as it still takes it, by the Release at End.
  [[noreturn]] void Gone();

 private:
  int fd_ = -1;
  bool ownsFd_ = false;
  termios saved_{};
  int cols_ = 0;
  int rows_ = 0;
  bool gone_ = false;
};

}  // namespace glyphsmith::terminal
