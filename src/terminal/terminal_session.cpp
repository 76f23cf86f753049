#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "errors/failure.h"
#include "terminal/tty_restore.h"

namespace glyphsmith::terminal {

namespace {

// Pasted text comes bracketed by markers while this mode is on (paste_text.h);
// it is on exactly while the program has the terminal.
constexpr std::string_view kPasteModeOn = "\x1b[?2004h";
constexpr std::string_view kPasteModeOff = "\x1b[?2004l";
// DECSCUSR 0: the cursor shape the terminal's user set up, which terminfo's Se
// does not give back (xterm's is a steady block).
constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";

termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  // Output is addressed with CSI sequences only, so nothing needs line-end
  // translation.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads only follow a poll(2) that saw input, so one byte always satisfies
  // them; a read of 0 then means the terminal is gone.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

TerminalSession::TerminalSession() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  ownsFd_ = fd_ >= 0;
  if (fd_ < 0 && isatty(STDIN_FILENO) != 0) fd_ = STDIN_FILENO;
  if (fd_ < 0 || tcgetattr(fd_, &saved_) != 0) {
    if (ownsFd_) close(fd_);
    throw std::runtime_error("needs a terminal");
  }
}

TerminalSession::~TerminalSession() {
  tty_restore::Release();
  if (ownsFd_) close(fd_);
}

bool TerminalSession::AddsCarriageReturn() const {
  return (saved_.c_oflag & OPOST) != 0 && (saved_.c_oflag & ONLCR) != 0;
}

void TerminalSession::TakeOver() {
  tty_restore::Arm(fd_, saved_, RawMode(saved_));
}

void TerminalSession::TakeScreen(const TerminalCaps& caps) {
  std::string enter = caps.enterAltScreen;
  enter += kPasteModeOn;
  std::string leave = "\x1b[0m";
  leave += caps.exitAcs;
  if (!caps.cursorStyle.empty()) leave += kDefaultCursorShape;
  leave += caps.showCursor;
  leave += kPasteModeOff;
  leave += caps.exitAltScreen;
  tty_restore::SetScreenSequences(enter, leave);
}

void TerminalSession::ReadSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0) {
    cols_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

TerminalSession::Wake TerminalSession::DrainWake() {
  Wake wake;
  if (!tty_restore::TakeWakeNotice()) return wake;
  const int wakeFd = tty_restore::WakeFd();
  if (wakeFd < 0) return wake;
  char events[64];
  for (;;) {
    const ssize_t n = read(wakeFd, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // A resize while the program was stopped went to the shell in front,
      // so the size is read again on every resume as well.
      if (events[i] == tty_restore::kResized || events[i] == tty_restore::kContinued) {
        ReadSize();
        wake.sizeRead = true;
      }
      wake.repaint = true;
    }
  }
  return wake;
}

void TerminalSession::Release() {
  tty_restore::Release();
}

void TerminalSession::Gone() {
  // Nothing more can be shown or read. Like every other end, it is not an
  // error exit: the program did nothing wrong, and its status is 0 on every
  // path. The terminal is not released here: End puts the termios back as far
  // as the terminal still takes them, and until then the handlers stay, so that
  // the SIGHUP which often comes with a lost terminal waits for the picture to
  // be kept.
  gone_ = true;
  throw ProgramEnd{0};
}

}  // namespace glyphsmith::terminal
