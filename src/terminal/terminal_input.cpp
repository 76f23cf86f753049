#include "terminal/terminal_input.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "terminal/escape_delay.h"
#include "terminal/tty_restore.h"

namespace glyphsmith::terminal {

namespace {

using Clock = KeyInput::Clock;

constexpr std::size_t kReadSize = 4096;

int PollOne(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeoutMs);
    if (n >= 0 || errno != EINTR) return n > 0 ? p.revents : n;
  }
}

int MillisUntil(Clock::time_point when, Clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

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

void TerminalInput::SetDialect(const char* term) {
  input_ = KeyInput(KeyDialectFor(term != nullptr ? term : ""),
                    EscapeDelay([](const char* name) { return std::getenv(name); }));
}

bool TerminalInput::AskCursorPosition() {
  cursorQuery_.emplace(Clock::now());
  return session_.Write(kAskCursorPosition);
}

CursorPosition TerminalInput::AwaitCursorReport() {
  CursorQuery& query = *cursorQuery_;
  std::string typed;
  char buffer[kReadSize];
  const int fd = session_.fd();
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

void TerminalInput::Take(std::vector<std::string>& presses, std::size_t room) {
  // Only while the type-ahead has room is the terminal read; the kernel holds
  // the rest, and holds back the sender once its buffer is full.
  std::size_t taken = Decode(presses, room);
  if (taken < room && InputMayWait()) {
    ReadOnce();
    taken += Decode(presses, room - taken);
  }
}

void TerminalInput::Await() {
  if (waitSawInput_) return;
  int timeout = -1;  // nothing pending: sleep until input or a signal
  if (const auto deadline = input_.Deadline()) {
    timeout = MillisUntil(*deadline, Clock::now());
    // Something can be decided already (a burst read past the room there was).
    if (timeout == 0) return;
  }
  pollfd fds[2] = {{session_.fd(), POLLIN, 0}, {tty_restore::WakeFd(), POLLIN, 0}};
  // EINTR needs no retry: the signal's report is on the wake pipe.
  if (poll(fds, 2, timeout) > 0 && fds[0].revents != 0) waitSawInput_ = true;
}

void TerminalInput::Receive(std::string_view bytes, Clock::time_point at) {
  if (charset_.utf8()) {
    input_.Receive(bytes, at);
    return;
  }
  converted_.clear();
  charset_.AppendAsUtf8(bytes, converted_);
  input_.Receive(converted_, at);
}

bool TerminalInput::InputMayWait() {
  if (std::exchange(waitSawInput_, false)) return true;
  if (!lastReadFull_) return false;
  // Asked without waiting: a read of an empty terminal would block.
  lastReadFull_ = PollOne(session_.fd(), 0) > 0;
  return lastReadFull_;
}

void TerminalInput::ReadOnce() {
  char buffer[kReadSize];
  for (;;) {
    const ssize_t r = read(session_.fd(), buffer, sizeof buffer);
    if (r > 0) {
      const auto length = static_cast<std::size_t>(r);
      lastReadFull_ = length == sizeof buffer;
      const Clock::time_point now = Clock::now();
      std::string_view bytes(buffer, length);
      std::string typed;
      if (cursorQuery_) {
        typed = cursorQuery_->Take(bytes, now);
        bytes = typed;
        if (cursorQuery_->Settled(now)) cursorQuery_.reset();
      }
      Receive(bytes, now);
      return;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) {
      lastReadFull_ = false;
      return;
    }
    session_.Gone();  // end of file or EIO: the terminal hung up
  }
}

// Decides what the bytes read so far allow, up to `room` presses. A partial is
// judged by the silence after its last byte, so bytes that came while the
// program was busy are read before the input is decided.
std::size_t TerminalInput::Decode(std::vector<std::string>& presses, std::size_t room) {
  const Clock::time_point now = Clock::now();
  std::size_t taken = 0;
  while (taken < room) {
    std::optional<DecodeResult> result = input_.Next(now);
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

void TerminalInput::Beep() {
  if (!session_.Write("\a")) session_.Gone();
}

}  // namespace glyphsmith::terminal
