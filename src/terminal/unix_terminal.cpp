#include "terminal/unix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "terminal/cursor_report.h"
#include "terminal/escape_delay.h"
#include "terminal/frame_renderer.h"
#include "terminal/input_charset.h"
#include "terminal/key_decoder.h"
#include "terminal/left_text.h"
#include "terminal/terminal_caps.h"
#include "terminal/tty_restore.h"
#include "terminal/window_size_notice.h"

// The binding keeps to the system calls and their order; what it reads and
// writes is worked out by the pure units it includes. On the keystroke path a
// key costs the wait, the read and the write of its frame: the terminal is read
// only when the wait saw input (or a read filled its buffer, so more may wait),
// and the signal pipe only when a handler has written to it.

namespace glyphsmith::console {

namespace {

using Clock = KeyInput::Clock;

constexpr std::size_t kReadSize = 4096;

// Pasted text comes bracketed by markers while this mode is on (paste_text.h);
// it is on exactly while the program has the terminal.
constexpr std::string_view kPasteModeOn = "\x1b[?2004h";
constexpr std::string_view kPasteModeOff = "\x1b[?2004l";
// DECSCUSR 0: the cursor shape the terminal's user set up, which terminfo's Se
// does not give back (xterm's is a steady block).
constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";

InputCharset LocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  if (IsUtf8CodesetName(nl_langinfo(CODESET))) return InputCharset::Utf8();
  InputCharset::UpperHalf upper;
#ifdef __STDC_ISO_10646__
  // wchar_t holds Unicode code points, so the locale's own table can be read.
  for (int i = 0; i < 128; ++i) {
    const wint_t wide = std::btowc(0x80 + i);
    if (wide != WEOF) upper[static_cast<std::size_t>(i)] = static_cast<char32_t>(wide);
  }
#endif
  return InputCharset::SingleByte(upper);
}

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

// Whole writes or failure; a signal in the middle is not a failure.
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

int PollOne(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeoutMs);
    if (n >= 0 || errno != EINTR) return n > 0 ? p.revents : n;
  }
}

int Clamp(int value, int high) {
  return value < 1 ? 1 : value > high ? high : value;
}

int MillisUntil(Clock::time_point when, Clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

struct UnixTerminal::Impl {
  int fd = -1;
  bool ownsFd = false;
  termios saved{};

  std::optional<FrameRenderer> renderer;
  InputCharset charset = InputCharset::Utf8();
  bool altScreen = false;
  bool started = false;
  bool ended = false;
  bool gone = false;

  int cols = 0;
  int rows = 0;
  // The display's content is unknown (start, resume, resize, after the size
  // notice): the next paint starts from scratch, which clears the screen.
  bool repaintAll = true;
  bool noticeShown = false;

  // The last frame asked for, kept to repaint after a resize or resume.
  PageCells lastCells = BlankPage();
  Frame lastFrame{};
  bool haveFrame = false;

  KeyInput input;  // bytes read and not yet decoded
  // Until a late answer to the start's question can no longer come.
  std::optional<CursorQuery> cursorQuery;
  // The terminal may hold input not yet read: the last wait saw some, or the
  // last read filled its buffer.
  bool waitSawInput = false;
  bool lastReadFull = false;
  std::string out;
  std::string converted;

  void Open();
  Terminal::StartState Start();
  void ReadSize();
  CursorPosition AwaitCursorReport();
  void Receive(std::string_view bytes, Clock::time_point at);
  bool InputMayWait();
  void ReadOnce();
  std::size_t Decode(std::vector<std::string>& presses, std::size_t room);
  bool DrainWake();
  void Keep(const Frame& frame);
  bool Paint();
  void Beep();
  [[noreturn]] void Gone();
};

void UnixTerminal::Impl::Open() {
  fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  ownsFd = fd >= 0;
  if (fd < 0 && isatty(STDIN_FILENO) != 0) fd = STDIN_FILENO;
  if (fd < 0 || tcgetattr(fd, &saved) != 0) {
    if (ownsFd) close(fd);
    throw std::runtime_error("needs a terminal");
  }
}

Terminal::StartState UnixTerminal::Impl::Start() {
  charset = LocaleCharset();
  if (!charset.utf8()) {
    // Said before the alternate screen hides it, so it is still there after exit.
    constexpr std::string_view kNote =
        "glyphsmith: the locale's character set is not UTF-8; line and block glyphs are "
        "approximated.\n";
    WriteAll(STDERR_FILENO, kNote);
  }
  tty_restore::Arm(fd, saved, RawMode(saved));
  // Asked first, on the normal screen (that is the cursor the program notes),
  // so that the answer travels while terminfo is read.
  cursorQuery.emplace(Clock::now());
  const bool asked = WriteAll(fd, kAskCursorPosition);

  const char* term = std::getenv("TERM");
  const TerminalCaps caps = TerminalCaps::FromTerminfo(term, charset.utf8());
  input = KeyInput(KeyDialectFor(term != nullptr ? term : ""),
                   EscapeDelay([](const char* name) { return std::getenv(name); }));
  renderer.emplace(caps);
  altScreen = !caps.enterAltScreen.empty();
  ReadSize();
  const CursorPosition cursor = asked ? AwaitCursorReport() : CursorPosition{};

  std::string enter = caps.enterAltScreen;
  enter += kPasteModeOn;
  std::string leave = "\x1b[0m";
  leave += caps.exitAcs;
  if (!caps.cursorStyle.empty()) leave += kDefaultCursorShape;
  leave += caps.showCursor;
  leave += kPasteModeOff;
  leave += caps.exitAltScreen;
  tty_restore::SetScreenSequences(enter, leave);
  started = true;

  // The content of the normal screen cannot be read back: page 0 starts blank
  // and the alternate screen keeps the user's screen safe until the end.
  Terminal::StartState start;
  start.cells = BlankPage(7);
  start.cursorRow = Clamp(cursor.row, kRows);
  start.cursorCol = Clamp(cursor.col, kCols);
  return start;
}

void UnixTerminal::Impl::ReadSize() {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
}

// Keys typed before or around the answer are the user's type-ahead.
CursorPosition UnixTerminal::Impl::AwaitCursorReport() {
  CursorQuery& query = *cursorQuery;
  std::string typed;
  char buffer[kReadSize];
  for (Clock::time_point now = Clock::now(); query.Waiting(now); now = Clock::now()) {
    const int events = PollOne(fd, MillisUntil(query.WaitEnds(), now));
    if (events <= 0 || (events & POLLIN) == 0) break;
    const ssize_t r = read(fd, buffer, sizeof buffer);
    if (r <= 0) break;
    typed += query.Take(std::string_view(buffer, static_cast<std::size_t>(r)), Clock::now());
  }
  typed += query.GiveUp();
  Receive(typed, Clock::now());
  return query.answer().value_or(CursorPosition{});
}

void UnixTerminal::Impl::Receive(std::string_view bytes, Clock::time_point at) {
  if (charset.utf8()) {
    input.Receive(bytes, at);
    return;
  }
  converted.clear();
  charset.AppendAsUtf8(bytes, converted);
  input.Receive(converted, at);
}

bool UnixTerminal::Impl::InputMayWait() {
  if (std::exchange(waitSawInput, false)) return true;
  if (!lastReadFull) return false;
  // Asked without waiting: a read of an empty terminal would block.
  lastReadFull = PollOne(fd, 0) > 0;
  return lastReadFull;
}

void UnixTerminal::Impl::ReadOnce() {
  char buffer[kReadSize];
  for (;;) {
    const ssize_t r = read(fd, buffer, sizeof buffer);
    if (r > 0) {
      const auto length = static_cast<std::size_t>(r);
      lastReadFull = length == sizeof buffer;
      const Clock::time_point now = Clock::now();
      std::string_view bytes(buffer, length);
      std::string typed;
      if (cursorQuery) {
        typed = cursorQuery->Take(bytes, now);
        bytes = typed;
        if (cursorQuery->Settled(now)) cursorQuery.reset();
      }
      Receive(bytes, now);
      return;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) {
      lastReadFull = false;
      return;
    }
    Gone();  // end of file or EIO: the terminal hung up
  }
}

// Decides what the bytes read so far allow, up to `room` presses. A partial is
// judged by the silence after its last byte, so bytes that came while the
// program was busy are read before the input is decided.
std::size_t UnixTerminal::Impl::Decode(std::vector<std::string>& presses, std::size_t room) {
  const Clock::time_point now = Clock::now();
  std::size_t taken = 0;
  while (taken < room) {
    std::optional<DecodeResult> result = input.Next(now);
    if (!result) break;
    if (result->status == DecodeStatus::kKey) {
      presses.push_back(std::move(result->key));
      ++taken;
    } else if (result->keyPress) {
      // A key without a key string still ends a wait for a key.
      presses.emplace_back();
      ++taken;
    }
    if (result->beep) Beep();
  }
  return taken;
}

// Returns whether the display has to be painted again from scratch.
bool UnixTerminal::Impl::DrainWake() {
  if (!tty_restore::TakeWakeNotice()) return false;
  const int wake = tty_restore::WakeFd();
  if (wake < 0) return false;
  bool repaint = false;
  char events[64];
  for (;;) {
    const ssize_t n = read(wake, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // A resize while the program was stopped went to the shell in front,
      // so the size is read again on every resume as well.
      if (events[i] == tty_restore::kResized || events[i] == tty_restore::kContinued) {
        ReadSize();
        noticeShown = false;
      }
      repaint = true;
    }
  }
  if (repaint) repaintAll = true;
  return repaint;
}

// The frame's cells live in the console and change with its next write, so
// they are kept for a repaint and for the text left at the end. The frame
// after the one kept changes only in its damage, so only that is copied.
void UnixTerminal::Impl::Keep(const Frame& frame) {
  if (frame.cells == nullptr) {
    lastCells = BlankPage();
  } else if (haveFrame && frame.serial != 0 && frame.serial == lastFrame.serial + 1) {
    for (int row = 1; row <= kRows; ++row) {
      const PageDamage::Span span = frame.damage.Row(row);
      if (span.empty()) continue;
      const auto from = static_cast<std::size_t>(CellOffset(row, span.first));
      const auto count = static_cast<std::size_t>(span.last - span.first + 1);
      std::copy_n(frame.cells->begin() + static_cast<std::ptrdiff_t>(from), count,
                  lastCells.begin() + static_cast<std::ptrdiff_t>(from));
    }
  } else {
    lastCells = *frame.cells;
  }
  lastFrame = frame;
  lastFrame.cells = &lastCells;
  haveFrame = true;
}

// Brings the display up to the kept frame, or shows the size notice where the
// picture would not fit. Returns false when the terminal took no output.
bool UnixTerminal::Impl::Paint() {
  out.clear();
  if (!FitsPicture(cols, rows)) {
    if (!noticeShown) out += SizeNoticeBytes(cols, rows, renderer->caps().hideCursor);
    noticeShown = true;
    out.append(static_cast<std::size_t>(lastFrame.bells > 0 ? lastFrame.bells : 0), '\a');
    repaintAll = true;
  } else {
    noticeShown = false;
    if (repaintAll) {
      renderer->Invalidate();
      repaintAll = false;
    }
    renderer->Render(lastFrame, out);
  }
  // Bells ring once, when the frame that carries them is first shown.
  lastFrame.bells = 0;
  return WriteAll(fd, out);
}

void UnixTerminal::Impl::Beep() {
  if (!WriteAll(fd, "\a")) Gone();
}

void UnixTerminal::Impl::Gone() {
  // Nothing more can be shown or read; the termios are put back as far as the
  // terminal still takes them. Like every other end, it is not an error
  // exit: the program did nothing wrong, and its status is 0 on every path.
  // The handlers stay until End, so that the SIGHUP which often comes with a
  // lost terminal waits for the picture to be kept.
  gone = true;
  throw ProgramEnd{0};
}

UnixTerminal::UnixTerminal() : impl_(std::make_unique<Impl>()) {
  impl_->Open();
}

UnixTerminal::~UnixTerminal() {
  tty_restore::Release();
  if (impl_->ownsFd) close(impl_->fd);
}

Terminal::StartState UnixTerminal::Start() {
  if (impl_->started || impl_->ended) return {};
  return impl_->Start();
}

void UnixTerminal::Show(const Frame& frame) {
  Impl& t = *impl_;
  if (!t.started || t.ended || t.gone) return;
  t.Keep(frame);
  t.DrainWake();
  if (!t.Paint()) t.Gone();
}

void UnixTerminal::End(const Frame& frame) {
  Impl& t = *impl_;
  if (t.ended) return;
  t.ended = true;
  // Ended by a signal: the screen is left as a death by it always left it.
  if (!t.started || t.gone || tty_restore::EndingSignal() != 0) {
    tty_restore::Release();
    return;
  }
  t.Keep(frame);
  bool shown = false;
  try {
    t.DrainWake();
    shown = t.Paint();
  } catch (const std::exception&) {
    // The terminal is given back all the same.
  }
  tty_restore::Release();
  if (shown && t.altScreen) {
    const bool terminalAddsCr = (t.saved.c_oflag & OPOST) != 0 && (t.saved.c_oflag & ONLCR) != 0;
    WriteAll(t.fd, LeftText(t.lastCells, t.lastFrame.cursorRow,
                            {.utf8 = t.charset.utf8(), .crlf = !terminalAddsCr}));
  }
}

void UnixTerminal::TakeKeys(std::vector<std::string>& presses) {
  TakeKeysUpTo(presses, static_cast<std::size_t>(-1));
}

void UnixTerminal::TakeKeysUpTo(std::vector<std::string>& presses, std::size_t room) {
  Impl& t = *impl_;
  if (!t.started || t.ended || t.gone) return;
  // Every wait for a key comes here, so a signal recorded as the program's
  // end is taken up between two keys, or in a prompt, a dialog or the error
  // bar as they wait; a command that does not wait runs to its end first.
  if (const int sig = tty_restore::EndingSignal(); sig != 0) {
    throw ProgramEnd{.status = 0, .signal = sig};
  }
  if (t.DrainWake() && t.haveFrame && !t.Paint()) t.Gone();
  // Only while the type-ahead has room is the terminal read; the kernel holds
  // the rest, and holds back the sender once its buffer is full.
  std::size_t taken = t.Decode(presses, room);
  if (taken < room && t.InputMayWait()) {
    t.ReadOnce();
    taken += t.Decode(presses, room - taken);
  }
}

void UnixTerminal::AwaitKeys() {
  Impl& t = *impl_;
  // The recorded end first: its report on the wake pipe may have been read
  // already by a repaint.
  if (!t.started || t.ended || t.gone || t.waitSawInput || tty_restore::EndingSignal() != 0) {
    return;
  }
  int timeout = -1;  // nothing pending: sleep until input or a signal
  if (const auto deadline = t.input.Deadline()) {
    timeout = MillisUntil(*deadline, Clock::now());
    // Something can be decided already (a burst read past the room there was).
    if (timeout == 0) return;
  }
  pollfd fds[2] = {{t.fd, POLLIN, 0}, {tty_restore::WakeFd(), POLLIN, 0}};
  // EINTR needs no retry: the signal's report is on the wake pipe.
  if (poll(fds, 2, timeout) > 0 && fds[0].revents != 0) t.waitSawInput = true;
}

}  // namespace glyphsmith::console
