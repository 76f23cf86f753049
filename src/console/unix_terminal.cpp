#include "console/unix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/frame_renderer.h"
#include "console/key_decoder.h"
#include "console/terminal_caps.h"
#include "console/tty_restore.h"
#include "console/window_size_notice.h"
#include "errors/failure.h"

namespace glyphsmith::console {

namespace {

using Clock = KeyInput::Clock;

// How long the cursor position report may take at start.
constexpr std::chrono::milliseconds kReportTimeout{200};
// A report later than that (a slow remote link) is still taken out of the
// input for this long, so that it is not read as a key (CSI 1;1R is F3).
constexpr std::chrono::seconds kLateReportWindow{3};

constexpr std::string_view kAskCursor = "\x1b[6n";

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  std::string_view codeset = nl_langinfo(CODESET);
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name == "UTF8";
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

struct CursorReport {
  std::size_t at = 0;
  std::size_t length = 0;
  int row = 1;
  int col = 1;
};

// A cursor position report, CSI row ; col R, anywhere in `bytes`.
std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const std::size_t start = i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - start < 5) {
        numbers[k] = numbers[k] * 10 + (bytes[i] - '0');
        ++i;
      }
      ok = i > start && i < bytes.size() && bytes[i] == (k == 0 ? ';' : 'R');
      ++i;
    }
    if (ok) return CursorReport{at, i - at, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

int Clamp(int value, int high) {
  return value < 1 ? 1 : value > high ? high : value;
}

bool BlankCell(std::uint8_t ch) {
  return ch == 0 || ch == 32 || ch == 255;
}

}  // namespace

struct UnixTerminal::Impl {
  int fd = -1;
  bool ownsFd = false;
  termios saved{};

  std::optional<FrameRenderer> renderer;
  bool altScreen = false;
  bool utf8 = true;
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
  std::optional<Clock::time_point> lateReportUntil;
  // Decoded, not yet taken; "" for a press that has no key string.
  std::vector<std::string> ready;
  std::string out;

  void Open();
  Terminal::StartState Start();
  void ReadSize();
  std::pair<int, int> AskCursor();
  void Receive(std::string_view bytes);
  void ReadAvailable();
  void Decode(Clock::time_point now);
  bool DrainWake();
  void Keep(const Frame& frame);
  bool Paint();
  void Beep();
  [[noreturn]] void Gone();
  void PrintLeftText() const;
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
  utf8 = Utf8Locale();
  if (!utf8) {
    // Said before the alternate screen hides it, so it is still there after exit.
    constexpr std::string_view kNote =
        "glyphsmith: the locale's character set is not UTF-8; line and block glyphs are "
        "approximated.\n";
    WriteAll(STDERR_FILENO, kNote);
  }
  const char* term = std::getenv("TERM");
  const TerminalCaps caps = TerminalCaps::FromTerminfo(term, utf8);
  input = KeyInput(KeyDialectFor(term != nullptr ? term : ""));
  renderer.emplace(caps);
  altScreen = !caps.enterAltScreen.empty();
  ReadSize();

  tty_restore::Arm(fd, saved, RawMode(saved));
  // Asked on the normal screen: that is the cursor the program notes.
  const auto [row, col] = AskCursor();

  std::string leave = "\x1b[0m";
  leave += caps.exitAcs;
  if (!caps.cursorStyle.empty()) leave += caps.resetCursorStyle;
  leave += caps.showCursor;
  leave += caps.exitAltScreen;
  tty_restore::SetScreenSequences(caps.enterAltScreen, leave);
  started = true;

  // The content of the normal screen cannot be read back: page 0 starts blank
  // and the alternate screen keeps the user's screen safe until the end.
  Terminal::StartState start;
  start.cells = BlankPage(7);
  start.cursorRow = Clamp(row, kRows);
  start.cursorCol = Clamp(col, kCols);
  return start;
}

void UnixTerminal::Impl::ReadSize() {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
}

std::pair<int, int> UnixTerminal::Impl::AskCursor() {
  std::string got;
  if (!WriteAll(fd, kAskCursor)) return {1, 1};
  const Clock::time_point deadline = Clock::now() + kReportTimeout;
  std::optional<CursorReport> report;
  while (!report) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (p.revents & POLLIN) == 0) break;
    char buffer[256];
    const ssize_t r = read(fd, buffer, sizeof buffer);
    if (r <= 0) break;
    got.append(buffer, static_cast<std::size_t>(r));
    report = FindCursorReport(got);
  }
  // Keys typed before or around the report are the user's type-ahead.
  if (report) got.erase(report->at, report->length);
  Receive(got);
  if (!report) {
    lateReportUntil = Clock::now() + kLateReportWindow;
    return {1, 1};
  }
  return {report->row, report->col};
}

void UnixTerminal::Impl::Receive(std::string_view bytes) {
  const Clock::time_point now = Clock::now();
  if (utf8) {
    input.Receive(bytes, now);
    return;
  }
  // Outside UTF-8 the typed bytes are taken as Latin-1, which is what the
  // decoder's UTF-8 then carries.
  std::string converted;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      converted += c;
    } else {
      converted += static_cast<char>(0xC0 | (byte >> 6));
      converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  input.Receive(converted, now);
}

void UnixTerminal::Impl::ReadAvailable() {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if ((p.revents & POLLIN) == 0) Gone();  // POLLHUP, POLLERR, POLLNVAL
    const ssize_t r = read(fd, buffer, sizeof buffer);
    if (r > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(r));
      std::string withoutReport;
      if (lateReportUntil && Clock::now() < *lateReportUntil) {
        if (const auto report = FindCursorReport(bytes)) {
          withoutReport = std::string(bytes).erase(report->at, report->length);
          bytes = withoutReport;
          lateReportUntil.reset();
        }
      }
      Receive(bytes);
    } else if (r < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      Gone();  // end of file or EIO: the terminal hung up
    }
  }
}

// Only after everything available has been read: a partial is judged by the
// silence after its last byte, and bytes that came while the program was busy
// are part of it.
void UnixTerminal::Impl::Decode(Clock::time_point now) {
  while (std::optional<DecodeResult> result = input.Next(now)) {
    if (result->status == DecodeStatus::kKey) {
      ready.push_back(std::move(result->key));
    } else if (result->keyPress) {
      // A key without a key string still ends a wait for a key.
      ready.emplace_back();
    }
    if (result->beep) Beep();
  }
}

// Returns whether the display has to be painted again from scratch.
bool UnixTerminal::Impl::DrainWake() {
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

void UnixTerminal::Impl::Keep(const Frame& frame) {
  lastCells = frame.cells != nullptr ? *frame.cells : BlankPage();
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
  gone = true;
  tty_restore::Release();
  throw ProgramEnd{0};
}

// The alternate screen takes the final page with it when it is left. Text that
// the program left there (nothing after a plain Esc, the error report after a
// quit from the error bar) is printed again on the normal screen.
void UnixTerminal::Impl::PrintLeftText() const {
  int first = 0;
  int last = -1;
  std::array<int, kRows> widths{};
  for (int row = 1; row <= kRows; ++row) {
    int width = 0;
    for (int col = 1; col <= kCols; ++col) {
      if (!BlankCell(lastCells[static_cast<std::size_t>(CellOffset(row, col))].ch)) width = col;
    }
    widths[static_cast<std::size_t>(row - 1)] = width;
    if (width > 0) {
      if (last < 0) first = row;
      last = row;
    }
  }
  if (last < 0) return;
  // Lines the program ended below its text (the empty line after the error
  // report) are ended on the normal screen too: the cursor's row is where the
  // next output would go.
  last = std::max(last, std::min(lastFrame.cursorRow - 1, kRows));
  const bool crlf = (saved.c_oflag & OPOST) == 0 || (saved.c_oflag & ONLCR) == 0;
  std::string text;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= widths[static_cast<std::size_t>(row - 1)]; ++col) {
      const std::uint8_t ch = lastCells[static_cast<std::size_t>(CellOffset(row, col))].ch;
      if (utf8) {
        text += GlyphUtf8(ch);
      } else {
        text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : BlankCell(ch) ? ' ' : '?';
      }
    }
    text += crlf ? "\r\n" : "\n";
  }
  WriteAll(fd, text);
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
  if (!t.started || t.gone) {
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
  if (shown && t.altScreen) t.PrintLeftText();
}

void UnixTerminal::TakeKeys(std::vector<std::string>& presses) {
  Impl& t = *impl_;
  if (!t.started || t.ended || t.gone) return;
  if (t.DrainWake() && t.haveFrame && !t.Paint()) t.Gone();
  t.ReadAvailable();
  t.Decode(Clock::now());
  for (std::string& key : t.ready)
    presses.push_back(std::move(key));
  t.ready.clear();
}

void UnixTerminal::AwaitKeys() {
  Impl& t = *impl_;
  if (!t.started || t.ended || t.gone || !t.ready.empty()) return;
  int timeout = -1;  // nothing pending: sleep until input or a signal
  if (const auto deadline = t.input.Deadline()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  pollfd fds[2] = {{t.fd, POLLIN, 0}, {tty_restore::WakeFd(), POLLIN, 0}};
  // EINTR needs no retry: the signal's report is on the wake pipe.
  poll(fds, 2, timeout);
}

}  // namespace glyphsmith::console
