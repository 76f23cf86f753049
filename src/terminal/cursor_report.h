#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace glyphsmith::terminal {

// The one question the program asks the terminal: where its cursor is, asked
// at start with CSI 6 n and answered CSI row ; col R.
inline constexpr std::string_view kAskCursorPosition = "\x1b[6n";

struct CursorPosition {
  int row = 1;
  int col = 1;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

struct FoundCursorReport {
  std::size_t at = 0;      // where in the bytes it starts
  std::size_t length = 0;  // its bytes
  CursorPosition position;
};

// The first cursor position report anywhere in `bytes`: CSI, one to five
// digits, ';', one to five digits, 'R'.
std::optional<FoundCursorReport> FindCursorReport(std::string_view bytes);

// The wait for the answer, as a pure function of the bytes and of when they
// come. The start waits at most kWait: a terminal that never answers costs no
// more than that. An answer that comes later still must not be read as keys
// (CSI 1 ; 5 R is Ctrl+F3), so for kLateWindow after the wait gave up a
// report is still taken out of what is read, within one read.
class CursorQuery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWait{200};
  static constexpr std::chrono::seconds kLateWindow{3};

  explicit CursorQuery(Clock::time_point asked) : asked_(asked) {}

  // Bytes read at `at`. Returns what is the user's typing: nothing while the
  // start waits (it is held until the wait ends), then everything but the
  // report.
  std::string Take(std::string_view bytes, Clock::time_point at);

  // Whether the start still waits at `now`.
  bool Waiting(Clock::time_point now) const;
  // When the start stops waiting for the answer.
  Clock::time_point WaitEnds() const { return asked_ + kWait; }
  // The start goes on without the answer (its wait is over, or it cannot read
  // any more): returns the bytes held back as typing.
  std::string GiveUp();

  // Whether nothing read from `now` on can be part of the answer any more.
  bool Settled(Clock::time_point now) const;

  // The answer, once it has come within the wait.
  std::optional<CursorPosition> answer() const { return answer_; }

 private:
  Clock::time_point asked_;
  bool gaveUp_ = false;
  bool lateTaken_ = false;
  std::string held_;
  std::optional<CursorPosition> answer_;
};

}  // namespace glyphsmith::terminal
