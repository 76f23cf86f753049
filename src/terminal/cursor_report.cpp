/*
 * Separates the terminal's cursor report from typing that arrives in the same input. Until the
 * deadline, Take holds bytes back, so a report split across reads is found whole; the rest is then
 * released as typing. After that, a late report is cut out of a single read until the window
 * closes.
 */
#include "terminal/cursor_report.h"

#include <utility>

namespace glyphsmith::terminal {

namespace {

constexpr std::size_t kMostDigits = 5;

}  // namespace

std::optional<FoundCursorReport> FindCursorReport(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const std::size_t start = i;
      // The cap keeps each number below 100000; a sixth digit then fails the terminator test.
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - start < kMostDigits) {
        numbers[k] = numbers[k] * 10 + (bytes[i] - '0');
        ++i;
      }
      ok = i > start && i < bytes.size() && bytes[i] == (k == 0 ? ';' : 'R');
      ++i;
    }
    if (ok) return FoundCursorReport{at, i - at, {numbers[0], numbers[1]}};
  }
  return std::nullopt;
}

bool CursorQuery::Waiting(Clock::time_point now) const {
  return !answer_ && !gaveUp_ && now < WaitEnds();
}

bool CursorQuery::Settled(Clock::time_point now) const {
  // The late window runs from the deadline, so it ends 3.2 s after the question even if GiveUp
  // came early.
  return answer_ || lateTaken_ || (gaveUp_ && now >= WaitEnds() + kLateWindow);
}

std::string CursorQuery::Take(std::string_view bytes, Clock::time_point at) {
  if (Waiting(at)) {
    held_.append(bytes);
    const std::optional<FoundCursorReport> report = FindCursorReport(held_);
    if (!report) return {};
    answer_ = report->position;
    held_.erase(report->at, report->length);
    return std::exchange(held_, {});
  }
  // After an answer nothing is held, so this adds nothing and the bytes pass through unchanged.
  std::string typed = GiveUp();
  typed.append(bytes);
  if (Settled(at)) return typed;
  // Only the bytes of this read are searched: a late report split across
  // reads is a report all the same to the decoder, which drops every one but
  // those shaped like a modified F3.
  if (const std::optional<FoundCursorReport> report =
          FindCursorReport(std::string_view(typed).substr(typed.size() - bytes.size()))) {
    // The report's offset counts from this read, so the released bytes before it are added.
    typed.erase(typed.size() - bytes.size() + report->at, report->length);
    lateTaken_ = true;
  }
  return typed;
}

std::string CursorQuery::GiveUp() {
  gaveUp_ = true;
  return std::exchange(held_, {});
}

}  // namespace glyphsmith::terminal
