#pragma once

#include <memory>

#include "console/terminal.h"

namespace glyphsmith::terminal {

// The console's terminal on the controlling tty of a Unix host: raw mode,
// alternate screen, terminfo-driven output through FrameRenderer and the key
// decoder on input, with bracketed paste on. Whatever way the program ends
// (normal end, signal, hang-up, crash), the terminal is left in the mode it
// was found in.
class UnixTerminal final : public console::Terminal {
 public:
  UnixTerminal();
  ~UnixTerminal() override;

  StartState Start() override;
  void Show(const console::Frame& frame) override;
  void End(const console::Frame& frame) override;
  void TakeKeys(std::vector<std::string>& presses) override;
  void TakeKeysUpTo(std::vector<std::string>& presses, std::size_t room) override;
  void AwaitKeys() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace glyphsmith::terminal
