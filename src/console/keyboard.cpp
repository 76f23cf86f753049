#include "console/keyboard.h"

#include <algorithm>
#include <utility>

#include "console/key_names.h"
#include "console/paste_keys.h"
#include "errors/failure.h"

namespace glyphsmith::console {

namespace {

constexpr std::size_t kTrapCount = 4;

// F1-F4 plain, with Shift, with Ctrl and with Alt: four runs of consecutive
// scan codes, each starting at its F1.
constexpr int kTrapRunStarts[] = {keys::kF1Scan, keys::kShiftF1Scan, keys::kCtrlF1Scan,
                                  keys::kAltF1Scan};

}  // namespace

int TrapNumberOf(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  const int scan = static_cast<unsigned char>(key[1]);
  for (const int first : kTrapRunStarts) {
    if (scan >= first && scan < first + static_cast<int>(kTrapCount)) return scan - first + 1;
  }
  return 0;
}

Keyboard::Keyboard(KeySource& source, std::function<void()> beep)
    : source_(source), beep_(std::move(beep)) {}

Keyboard::Trap& Keyboard::TrapAt(int n) {
  if (n < 1 || n > static_cast<int>(kTrapCount)) Fail(FailureCode::kIllegalFunctionCall);
  return traps_[static_cast<std::size_t>(n - 1)];
}

std::size_t Keyboard::TakeWaitingKeys(std::size_t least) {
  incoming_.clear();
  // Every press is counted against the room, trap presses too, which need
  // none: the source cannot tell them apart.
  const std::size_t room =
      typeAheadBytes_ >= kTypeAheadBytes
          ? 0
          : kTypeAheadCapacity - std::min(typeAhead_.size(), kTypeAheadCapacity);
  source_.TakeKeysUpTo(incoming_, std::max(room, least));
  for (const std::string& key : incoming_)
    Classify(key);
  const std::size_t taken = incoming_.size();
  incoming_.clear();
  return taken;
}

void Keyboard::Classify(const std::string& key) {
  if (const int n = TrapNumberOf(key); n != 0) {
    Trap& trap = traps_[static_cast<std::size_t>(n - 1)];
    if (trap.armed) {
      trap.pressed = true;
      return;
    }
  }
  // Shift, Ctrl or Alt alone: a press that ends a wait but carries no key.
  if (key.empty()) return;
  if (typeAhead_.size() >= kTypeAheadCapacity) {
    beep_();
    return;
  }
  typeAhead_.push_back(key);
  typeAheadBytes_ += key.size();
}

std::string Keyboard::PollKey() {
  TakeWaitingKeys();
  if (typeAhead_.empty()) return {};
  std::string key = std::move(typeAhead_.front());
  typeAhead_.pop_front();
  typeAheadBytes_ -= key.size();
  return key;
}

void Keyboard::WaitForKey() {
  // What was typed before the call is only queued; the wait is for a press after it.
  TakeWaitingKeys();
  // Even with the type-ahead full, one press is taken to end the wait.
  for (;;) {
    source_.AwaitKeys();
    const std::size_t held = typeAhead_.size();
    if (TakeWaitingKeys(1) == 0) continue;
    // Pasted text is not a key press: it is refused (one beep a paste) and
    // the wait goes on, so a paste cannot close what waits for a key.
    if (typeAhead_.size() > held && IsPaste(typeAhead_.back())) {
      if (PasteBegins(typeAhead_.back())) beep_();
      typeAheadBytes_ -= typeAhead_.back().size();
      typeAhead_.pop_back();
      continue;
    }
    return;
  }
}

void Keyboard::SetKeyTrapHandler(int n, Handler handler) {
  TrapAt(n).handler = std::move(handler);
}

void Keyboard::EnableKeyTrap(int n) {
  Trap& trap = TrapAt(n);
  // Presses waiting before the call were made while the trap was in its old state.
  TakeWaitingKeys();
  trap.armed = true;
  trap.suspended = false;
}

void Keyboard::DisableKeyTrap(int n) {
  Trap& trap = TrapAt(n);
  TakeWaitingKeys();
  trap.armed = false;
  trap.suspended = false;
  trap.pressed = false;
}

bool Keyboard::TrapDue() const {
  return std::any_of(traps_.begin(), traps_.end(), [](const Trap& trap) { return trap.due(); });
}

void Keyboard::ServiceKeyTraps() {
  TakeWaitingKeys();
  // The lowest key number first.
  const auto chosen =
      std::find_if(traps_.begin(), traps_.end(), [](const Trap& trap) { return trap.due(); });
  if (chosen == traps_.end()) return;

  chosen->pressed = false;
  chosen->suspended = true;

  // The handler may rebind, disarm or re-arm any trap, its own included, so the
  // call runs on a copy and the trap is looked at again only afterwards. The
  // suspension ends however the handler leaves.
  struct EndSuspension {
    Trap& trap;
    ~EndSuspension() {
      if (trap.armed) trap.suspended = false;
    }
  } endSuspension{*chosen};
  const Handler handler = chosen->handler;
  handler();
}

}  // namespace glyphsmith::console
