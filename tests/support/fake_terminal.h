#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "console/terminal.h"

namespace glyphsmith::testing {

// A scripted terminal: presses queued with Press arrive at once; batches queued
// with Later arrive one per AwaitKeys, as keys pressed while the program
// waits. It records what the console asked it to show.
class FakeTerminal final : public console::Terminal {
 public:
  // Thrown when the program keeps waiting for keys the script will never send.
  struct Exhausted : std::runtime_error {
    Exhausted() : std::runtime_error("fake terminal: script exhausted") {}
  };

  explicit FakeTerminal(console::PageCells startCells = console::BlankPage(), int startRow = 1,
                        int startCol = 1);

  // Key strings, e.g. "a", std::string("\0H", 2); see Key() below.
  void Press(const std::string& key) { ready_.push_back(key); }
  void Type(const std::string& text);
  void Later(std::vector<std::string> batch) { later_.push_back(std::move(batch)); }

  StartState Start() override;
  void Show(const console::Frame& frame) override;
  void End(const console::Frame& frame) override;
  void TakeKeys(std::vector<std::string>& presses) override;
  void AwaitKeys() override;

  int showCount() const { return showCount_; }
  int bells() const { return bells_; }
  int awaitCount() const { return awaitCount_; }
  bool ended() const { return ended_; }
  // The last frame shown (or ended with), copied.
  const console::PageCells& shownCells() const { return shownCells_; }
  const console::Frame& shownFrame() const { return shownFrame_; }
  std::size_t pendingPresses() const { return ready_.size(); }

 private:
  StartState start_;
  std::deque<std::string> ready_;
  std::deque<std::vector<std::string>> later_;
  console::PageCells shownCells_{};
  console::Frame shownFrame_{};
  int showCount_ = 0;
  int bells_ = 0;
  int awaitCount_ = 0;
  int idleAwaits_ = 0;
  bool ended_ = false;
};

// Key strings by name, for readable tests.
namespace key {
inline std::string Extended(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}
inline const std::string kUp{console::keys::kUp};
inline const std::string kDown{console::keys::kDown};
inline const std::string kLeft{console::keys::kLeft};
inline const std::string kRight{console::keys::kRight};
inline const std::string kF1 = Extended(59);
inline const std::string kF2 = Extended(60);
inline const std::string kF3 = Extended(61);
inline const std::string kF4 = Extended(62);
inline const std::string kF5 = Extended(63);
inline const std::string kEsc{console::keys::kEsc};
inline const std::string kEnter{console::keys::kEnter};
inline const std::string kBackspace{console::keys::kBackspace};
}  // namespace key

}  // namespace glyphsmith::testing
