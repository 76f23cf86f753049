#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/key_source.h"

namespace glyphsmith::console {

// The keyboard: the type-ahead of key strings and the traps of F1-F4.
//
// Whenever keys are taken from the source, F1-F4 (plain or with Shift, Ctrl or
// Alt) whose trap is armed only mark the trap as pressed; every other key goes
// to the type-ahead. Handlers run only inside ServiceKeyTraps, never inside any
// other call. A press beyond the type-ahead's capacity is refused with a beep;
// a source that honours the room it is given never sends one.
class Keyboard {
 public:
  using Handler = std::function<void()>;

  // Keys are taken from the source only while the type-ahead has room, so a
  // burst of any size waits in the source rather than being dropped; what the
  // type-ahead holds is bounded by this (and a paste key's text by kPasteChunk).
  static constexpr std::size_t kTypeAheadCapacity = 4096;
  // A paste key holds up to a kilobyte of text, so the room also ends once the
  // type-ahead holds this much of key strings.
  static constexpr std::size_t kTypeAheadBytes = 64 * 1024;

  // beep is called for each press refused because the type-ahead is full.
  Keyboard(KeySource& source, std::function<void()> beep);

  // Takes waiting keys; returns the oldest key string, or "" at once.
  std::string PollKey();
  // Takes waiting keys, then waits for one more press of any kind and leaves it
  // where it was classified: nothing is consumed.
  void WaitForKey();
  // Trap numbers are 1-4 (F1-F4); other numbers throw Failure(kIllegalFunctionCall).
  void SetKeyTrapHandler(int n, Handler handler);
  void EnableKeyTrap(int n);
  void DisableKeyTrap(int n);
  // Runs at most one due handler, the lowest key number first.
  void ServiceKeyTraps();

  // Whether ServiceKeyTraps would run a handler now (without taking keys).
  bool TrapDue() const;
  // Whether a key string waits in the type-ahead.
  bool HasTypeAhead() const { return !typeAhead_.empty(); }

 private:
  struct Trap {
    bool armed = false;
    bool suspended = false;
    bool pressed = false;
    Handler handler;
    // ServiceKeyTraps would run it now.
    bool due() const { return armed && !suspended && pressed && handler; }
  };

  // Takes the waiting presses that the type-ahead has room for (at least
  // `least`, refused with a beep when there is none); returns how many arrived.
  std::size_t TakeWaitingKeys(std::size_t least = 0);
  void Classify(const std::string& key);
  Trap& TrapAt(int n);

  KeySource& source_;
  std::function<void()> beep_;
  std::deque<std::string> typeAhead_;
  std::size_t typeAheadBytes_ = 0;  // the key strings' bytes
  std::array<Trap, 4> traps_{};
  std::vector<std::string> incoming_;
};

// The trap number (1-4) a key string stands for: F1-F4 alone or with Shift,
// Ctrl or Alt; 0 for every other key.
int TrapNumberOf(const std::string& key);

}  // namespace glyphsmith::console
