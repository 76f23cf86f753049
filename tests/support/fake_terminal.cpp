/*
 * Plays a script of key presses to the console and keeps copies of what it is asked to show.
 * AwaitKeys moves one waiting batch to the ready queue, and TakeKeys empties that queue into the
 * caller's list.
 */
#include "support/fake_terminal.h"

namespace glyphsmith::testing {

namespace {
// Consecutive waits with nothing to deliver before the script counts as run out.
constexpr int kIdleAwaitLimit = 1000;
}  // namespace

FakeTerminal::FakeTerminal(console::PageCells startCells, int startRow, int startCol)
    : start_{startCells, startRow, startCol} {}

void FakeTerminal::Type(const std::string& text) {
  for (char c : text)
    ready_.push_back(std::string(1, c));
}

console::Terminal::StartState FakeTerminal::Start() {
  return start_;
}

void FakeTerminal::Show(const console::Frame& frame) {
  ++showCount_;
  bells_ += frame.bells;
  shownFrame_ = frame;
  shownCells_ = *frame.cells;
  // The copied frame still points at the caller's cells, so it is turned to the copy kept here.
  shownFrame_.cells = &shownCells_;
}

void FakeTerminal::End(const console::Frame& frame) {
  Show(frame);
  ended_ = true;
}

void FakeTerminal::TakeKeys(std::vector<std::string>& presses) {
  while (!ready_.empty()) {
    presses.push_back(std::move(ready_.front()));
    ready_.pop_front();
  }
}

void FakeTerminal::AwaitKeys() {
  ++awaitCount_;
  if (!later_.empty()) {
    for (auto& k : later_.front())
      ready_.push_back(std::move(k));
    later_.pop_front();
    idleAwaits_ = 0;
    return;
  }
  if (!ready_.empty()) return;
  // Delivering a batch restarts the count, so the 1001st idle wait throws.
  if (++idleAwaits_ > kIdleAwaitLimit) throw Exhausted();
}

}  // namespace glyphsmith::testing
