#pragma once

#include "editor/editor.h"
#include "errors/step.h"

namespace glyphsmith {

// The error trap: once armed, every failure a step meets comes here. It covers
// rows 23-25 with a bar naming editor.state.activityLabel and waits for a key:
// Esc ends the program with the failure's code, any other key takes the bar
// away and lets the interrupted work go on with its next step.
//
// A failure while the bar is up, or inside the bar's own steps, is not
// trapped: it stops the program with a report (UntrappedFailure).
class ErrorTrap final : public FailureHandler {
 public:
  explicit ErrorTrap(Editor& editor) : editor_(editor) {}
  // Puts back the handler that was there before arming.
  ~ErrorTrap() override;
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // TrapFailure. Returns when the user goes on; throws ProgramEnd on Esc.
  void HandleFailure(int code) override;

  bool armed() const { return armed_; }
  bool handling() const { return handling_; }
  int code() const { return code_; }

 private:
  friend void ArmErrorTrap(ErrorTrap& trap);

  void ShowBar(int code);
  [[noreturn]] void Quit();

  Editor& editor_;
  FailureHandler* previous_ = nullptr;
  bool armed_ = false;
  bool handling_ = false;
  int code_ = 0;
};

// From here on every failure goes to the trap; never undone while it lives.
void ArmErrorTrap(ErrorTrap& trap);

}  // namespace glyphsmith
