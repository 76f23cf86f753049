/*
 * Presses put into a key source stay there until a keyboard call takes them, and these tests pin
 * down what becomes of each one then: queued as type-ahead, remembered for an armed trap, or
 * refused with a beep. Most cases press keys on a FakeTerminal and then call PollKey, WaitForKey
 * or ServiceKeyTraps, so the order of pressing, arming and taking decides the outcome. The room
 * tests swap in HoldingSource, which records how many keys the keyboard asked for at each take.
 * Beeps are counted through the callback given to the constructor.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "support/fake_terminal.h"

namespace glyphsmith::console {
namespace {

using testing::FakeTerminal;
namespace key = testing::key;

// Prints a key string as its bytes, so a failing comparison is readable.
std::string Bytes(const std::string& k) {
  // The cast keeps bytes above 127 positive: "\xdb" prints as "219 ", and the two bytes of the Up
  // key print as "0 72 ".
  std::string out;
  for (char c : k)
    out += std::to_string(static_cast<unsigned char>(c)) + " ";
  return out;
}

class KeyboardTest : public ::testing::Test {
 protected:
  // Arms all four traps; each handler records its number when it runs.
  void ArmAllRecording() {
    for (int n = 1; n <= 4; ++n) {
      // The handler captures n by value because it runs long after the loop variable is gone.
      keyboard.SetKeyTrapHandler(n, [this, n] { ran.push_back(n); });
      keyboard.EnableKeyTrap(n);
    }
  }

  // Drains the type-ahead. An empty string is PollKey's answer for "no key", so it can end the
  // loop; presses claimed by an armed trap do not show up in the result.
  std::vector<std::string> PollAll() {
    std::vector<std::string> keys;
    for (std::string k = keyboard.PollKey(); !k.empty(); k = keyboard.PollKey())
      keys.push_back(k);
    return keys;
  }

  FakeTerminal terminal;
  int beeps = 0;
  // Must stay below terminal and beeps: members are built in declaration order, and the keyboard
  // is constructed from the terminal.
  Keyboard keyboard{terminal, [this] { ++beeps; }};
  std::vector<int> ran;
};

// Four runs of scan codes map to traps 1 to 4, starting at 59, 84, 94 and 104. The trap number is
// the offset in the run plus one, so 107 gives 107 - 104 + 1 = 4. A string of the wrong length
// gives 0, even when it begins with the bytes of F1.
TEST(TrapNumberOfTest, MapsF1ToF4WithEveryModifierAndNothingElse) {
  struct Case {
    std::string key;
    int trap;
  };
  const std::vector<Case> cases = {
      {key::Extended(59), 1},
      {key::Extended(60), 2},
      {key::Extended(61), 3},
      {key::Extended(62), 4},
      {key::Extended(84), 1},
      {key::Extended(87), 4},
      {key::Extended(94), 1},
      {key::Extended(97), 4},
      {key::Extended(104), 1},
      {key::Extended(107), 4},
      // Neighbours of each run: F5 and the modified F5, and the codes just below.
      {key::Extended(58), 0},
      {key::Extended(63), 0},
      {key::Extended(83), 0},
      {key::Extended(88), 0},
      {key::Extended(93), 0},
      {key::Extended(98), 0},
      {key::Extended(103), 0},
      {key::Extended(108), 0},
      {key::kUp, 0},
      // The same scan code as an ordinary character is ";".
      {";", 0},
      {"", 0},
      {std::string(1, '\0'), 0},
      {key::kF1 + "x", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrapNumberOf(c.key), c.trap) << "key bytes: " << Bytes(c.key);
  }
}

TEST_F(KeyboardTest, PollReturnsKeyStringsOldestFirstAndNeverWaits) {
  EXPECT_EQ(keyboard.PollKey(), "");
  terminal.Press("a");
  terminal.Press(key::kUp);
  terminal.Press("");  // a modifier alone: no key string
  terminal.Press(std::string(1, '\xdb'));
  terminal.Press(key::kF5);
  // The explicit length 2 is needed because the key string starts with a zero byte; built from the
  // literal alone, the string would be empty.
  const std::vector<std::string> expected = {"a", std::string("\0\x48", 2), "\xdb", key::kF5};
  EXPECT_EQ(PollAll(), expected);
  // The first poll found nothing to return, so a count of zero shows that even an empty poll does
  // not wait for the source.
  EXPECT_EQ(terminal.awaitCount(), 0);
  EXPECT_FALSE(keyboard.HasTypeAhead());
}

TEST(KeyboardTrapTest, ArmedTrapTakesEveryFormOfItsKeyAndRunsOnce) {
  // First scan code of each run. Adding n - 1 selects the key for trap n: 94 + 3 - 1 = 96 belongs
  // to trap 3.
  const int modifierRuns[] = {59, 84, 94, 104};
  for (int first : modifierRuns) {
    for (int n = 1; n <= 4; ++n) {
      // A new source and keyboard for each combination keep a pending press from leaking into the
      // next one.
      FakeTerminal source;
      Keyboard kb(source, [] {});
      std::vector<int> log;
      for (int t = 1; t <= 4; ++t) {
        kb.SetKeyTrapHandler(t, [&log, t] { log.push_back(t); });
        kb.EnableKeyTrap(t);
      }
      const std::string press = key::Extended(first + n - 1);
      for (int i = 0; i < 3; ++i)
        source.Press(press);

      // The poll takes all three presses from the source, yet returns nothing because the armed
      // trap claims them.
      EXPECT_EQ(kb.PollKey(), "") << "key bytes: " << Bytes(press);
      EXPECT_TRUE(kb.TrapDue());
      kb.ServiceKeyTraps();
      // A trap remembers that it was pressed, not how often. The second service would run the
      // handler again if the three presses were counted.
      kb.ServiceKeyTraps();
      EXPECT_EQ(log, std::vector<int>{n}) << "key bytes: " << Bytes(press);
      EXPECT_FALSE(kb.HasTypeAhead());
    }
  }
}

TEST_F(KeyboardTest, DisableThenEnableForgetsAPress) {
  ArmAllRecording();
  terminal.Press(key::kF2);
  // The press is still waiting in the source: DisableKeyTrap takes it while
  // the trap is armed, then forgets it.
  keyboard.DisableKeyTrap(2);
  keyboard.EnableKeyTrap(2);
  // Arming again does not bring the forgotten press back, and the poll below shows it was not
  // turned into an ordinary key either.
  EXPECT_FALSE(keyboard.TrapDue());
  keyboard.ServiceKeyTraps();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(keyboard.PollKey(), "");
}

TEST_F(KeyboardTest, KeyPressedWhileDisarmedStaysAnOrdinaryKey) {
  keyboard.SetKeyTrapHandler(3, [this] { ran.push_back(3); });
  terminal.Press(key::kF3);
  // Not yet taken: EnableKeyTrap takes it before arming, so it is queued.
  keyboard.EnableKeyTrap(3);
  // Nothing is pending here, since the only press was queued before the trap was armed.
  keyboard.ServiceKeyTraps();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(keyboard.PollKey(), std::string("\0\x3d", 2));
  // Once armed, the next press is a trap press.
  terminal.Press(key::kF3);
  // No poll comes between the press and this call, so ServiceKeyTraps has to take waiting presses
  // from the source itself.
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{3});
}

TEST_F(KeyboardTest, LowestTrapRunsFirstAndOneHandlerPerService) {
  ArmAllRecording();
  terminal.Press(key::kF4);
  terminal.Press(key::kF1);
  // F4 was pressed first, but the trap number decides the order, not the time of the press. Trap 4
  // stays pending for the next service.
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_TRUE(keyboard.TrapDue());
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, (std::vector<int>{1, 4}));
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

TEST_F(KeyboardTest, DialogThatDisarmsAllTrapsForgetsPendingPressesAndGetsPlainKeys) {
  ArmAllRecording();
  std::string keyInsideDialog;
  // Replaces the recording handler of trap 1; the trap itself stays armed. When this handler runs,
  // the F4 press is still pending, and disarming trap 4 must drop it.
  keyboard.SetKeyTrapHandler(1, [this, &keyInsideDialog] {
    ran.push_back(1);
    for (int n = 1; n <= 4; ++n)
      keyboard.DisableKeyTrap(n);
    // With all four traps disarmed, F2 has to reach the dialog as a plain key.
    terminal.Press(key::kF2);
    keyInsideDialog = keyboard.PollKey();
    for (int n = 1; n <= 4; ++n)
      keyboard.EnableKeyTrap(n);
  });
  terminal.Press(key::kF1);
  terminal.Press(key::kF4);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(keyInsideDialog, key::kF2);
  // Arming the traps again inside the handler must not revive the F4 press that was forgotten.
  EXPECT_FALSE(keyboard.TrapDue());
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{1});
  // Re-armed on the way out: F1 is a trap key again.
  terminal.Press(key::kF1);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, (std::vector<int>{1, 1}));
}

TEST_F(KeyboardTest, PressDuringItsOwnHandlerRunsAtALaterService) {
  ArmAllRecording();
  int runs = 0;
  keyboard.SetKeyTrapHandler(1, [this, &runs] {
    ++runs;
    // The second run comes from the press made in the first. Without this return it would press F1
    // again, and the checks below would be repeated with the wrong run count.
    if (runs > 1) return;
    terminal.Press(key::kF1);
    // Taken while suspended: still a trap press, and not run from inside.
    EXPECT_EQ(keyboard.PollKey(), "");
    // The press is remembered, but a trap is not due while its own handler runs, so the nested
    // service below does nothing.
    EXPECT_FALSE(keyboard.TrapDue());
    keyboard.ServiceKeyTraps();
    EXPECT_EQ(runs, 1);
  });
  terminal.Press(key::kF1);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(runs, 1);
  // Suspension ends when the handler returns, and the remembered press becomes due without another
  // key.
  EXPECT_TRUE(keyboard.TrapDue());
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(keyboard.HasTypeAhead());
}

TEST_F(KeyboardTest, PressWaitsForAHandlerBoundLater) {
  keyboard.EnableKeyTrap(1);
  terminal.Press(key::kF1);
  keyboard.ServiceKeyTraps();
  // An armed trap without a handler claims and keeps the press, but is not due, as there is
  // nothing to run. Binding a handler below is enough to make it due.
  EXPECT_FALSE(keyboard.TrapDue());
  EXPECT_EQ(keyboard.PollKey(), "");

  keyboard.SetKeyTrapHandler(1, [this] { ran.push_back(1); });
  EXPECT_TRUE(keyboard.TrapDue());
  keyboard.ServiceKeyTraps();
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(KeyboardTest, HandlerMayReplaceItselfWhileRunning) {
  // The capture lives on the heap inside the std::function; running it after
  // the replacement would read freed memory.
  const std::string label(64, 'h');
  std::string seen;
  keyboard.SetKeyTrapHandler(2, [this, label, &seen] {
    keyboard.SetKeyTrapHandler(2, [this] { ran.push_back(22); });
    // Reads the capture after the stored handler has been replaced, so the running callable must
    // outlive its own replacement.
    seen = label;
  });
  keyboard.EnableKeyTrap(2);
  terminal.Press(key::kF2);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(seen, label);
  // The second press shows that the replacement was kept and is the one now bound.
  terminal.Press(key::kF2);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{22});
}

TEST_F(KeyboardTest, TrapIsNotLeftSuspendedWhenItsHandlerThrows) {
  keyboard.SetKeyTrapHandler(1, [this] {
    ran.push_back(1);
    Fail(FailureCode::kDiskFull);
  });
  keyboard.EnableKeyTrap(1);
  terminal.Press(key::kF1);
  // The handler's exception passes through ServiceKeyTraps to the caller.
  EXPECT_THROW(keyboard.ServiceKeyTraps(), Failure);
  terminal.Press(key::kF1);
  EXPECT_EQ(keyboard.PollKey(), "");
  // This would be false if the throw had left the trap suspended. The second throw and the two
  // entries in ran confirm that the handler really runs again.
  EXPECT_TRUE(keyboard.TrapDue());
  EXPECT_THROW(keyboard.ServiceKeyTraps(), Failure);
  EXPECT_EQ(ran, (std::vector<int>{1, 1}));
}

TEST_F(KeyboardTest, TrapNumbersOutsideOneToFourFailWithCode5AndChangeNothing) {
  ArmAllRecording();
  terminal.Press(key::kF1);
  // Both neighbours of the valid range, a negative number, and 59, which is the scan code of F1
  // and not a trap number.
  const int badNumbers[] = {0, 5, -1, 59};
  for (int n : badNumbers) {
    // Reaching ADD_FAILURE means the call returned normally. Only Failure is caught, so another
    // exception type would end the test as an error.
    auto expectCode5 = [n](auto&& call) {
      try {
        call();
        ADD_FAILURE() << "no failure for trap " << n;
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), 5) << "trap " << n;
      }
    };
    expectCode5([&] { keyboard.SetKeyTrapHandler(n, [] {}); });
    expectCode5([&] { keyboard.EnableKeyTrap(n); });
    expectCode5([&] { keyboard.DisableKeyTrap(n); });
  }
  // The waiting press was not even taken.
  EXPECT_EQ(terminal.pendingPresses(), 1u);
  // The handler bound before the bad calls still runs, so none of them rebound or disarmed trap 1.
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(KeyboardTest, FullTypeAheadBeepsOncePerRefusedPressAndKeepsTheRest) {
  keyboard.SetKeyTrapHandler(1, [this] { ran.push_back(1); });
  keyboard.EnableKeyTrap(1);
  const std::size_t capacity = Keyboard::kTypeAheadCapacity;
  for (std::size_t i = 0; i < capacity; ++i)
    terminal.Press(std::string(1, static_cast<char>('a' + i % 26)));
  terminal.Press("X");
  terminal.Press(key::kF1);  // a trap press needs no room
  terminal.Press("Y");
  terminal.Press("");  // nor does a modifier alone

  // One poll takes everything: the letters fill the type-ahead, X and Y are refused with a beep
  // each, and F1 goes to its trap. Returning "a" then frees one slot.
  const std::string first = keyboard.PollKey();
  EXPECT_EQ(first, "a");
  EXPECT_EQ(beeps, 2);
  // One slot is free again.
  terminal.Press("Z");
  std::vector<std::string> rest = PollAll();
  // The capacity - 1 letters left over plus "Z" make exactly a full type-ahead.
  ASSERT_EQ(rest.size(), capacity);
  for (std::size_t i = 1; i < capacity; ++i) {
    ASSERT_EQ(rest[i - 1], std::string(1, static_cast<char>('a' + i % 26))) << "key " << i;
  }
  EXPECT_EQ(rest.back(), "Z");
  EXPECT_EQ(beeps, 2);
  keyboard.ServiceKeyTraps();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(KeyboardTest, BurstIsTakenWholeInOrder) {
  std::vector<std::string> burst;
  for (int i = 0; i < 3000; ++i) {
    // Every seventh key is an extended one with a code from 71 to 80, outside the trap runs; the
    // others are printable characters from 32 to 126.
    burst.push_back(i % 7 == 0 ? key::Extended(71 + i % 10)
                               : std::string(1, static_cast<char>(32 + i % 95)));
  }
  for (const std::string& k : burst)
    terminal.Press(k);
  std::vector<std::string> polled = {keyboard.PollKey()};
  // The first poll empties the source, so all 3000 keys must fit in the type-ahead without a beep.
  EXPECT_EQ(terminal.pendingPresses(), 0u);
  for (const std::string& k : PollAll())
    polled.push_back(k);
  EXPECT_EQ(polled, burst);
  EXPECT_EQ(beeps, 0);
}

// WaitForKey with keys typed before the call and batches arriving while it waits.
TEST(KeyboardWaitTest, WaitEndsAtTheFirstNewPressAndConsumesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::vector<std::string>> later;
    int awaits;
    std::vector<std::string> polls;
    bool trapDue;
  };
  // A key typed before the call does not end the wait. In the first case "a" is already there, one
  // wait brings "b", and "c" never arrives because no second wait happens. An empty batch is a
  // wake-up without a press and leads to another wait, whereas a batch holding "" is a press
  // without a key string and ends it.
  const std::vector<Case> cases = {
      {"key typed before, key during", {"a"}, {{"b"}, {"c"}}, 1, {"a", "b"}, false},
      {"wake-up without a key", {}, {{}, {"b"}}, 2, {"b"}, false},
      {"typed before, then a wake-up without a key", {"a"}, {{}, {"b"}}, 2, {"a", "b"}, false},
      {"modifier alone", {"a"}, {{""}, {"c"}}, 1, {"a"}, false},
      {"trapped F1", {"a"}, {{key::kF1}, {"c"}}, 1, {"a"}, true},
      {"trapped Alt+F1", {}, {{key::Extended(104)}}, 1, {}, true},
      {"disarmed F2", {}, {{key::kF2}}, 1, {key::kF2}, false},
      {"several at once", {}, {{"b", "c"}, {"d"}}, 1, {"b", "c"}, false},
  };
  for (const Case& c : cases) {
    FakeTerminal source;
    Keyboard kb(source, [] {});
    // Only trap 1 is armed, so F1 and Alt+F1 are claimed while F2 stays an ordinary key.
    kb.SetKeyTrapHandler(1, [] {});
    kb.EnableKeyTrap(1);
    for (const std::string& k : c.before)
      source.Press(k);
    for (const auto& batch : c.later)
      source.Later(batch);

    kb.WaitForKey();
    EXPECT_EQ(source.awaitCount(), c.awaits) << c.name;
    EXPECT_EQ(kb.TrapDue(), c.trapDue) << c.name;
    std::vector<std::string> polls;
    for (std::string k = kb.PollKey(); !k.empty(); k = kb.PollKey())
      polls.push_back(k);
    EXPECT_EQ(polls, c.polls) << c.name;
  }
}

// A source that holds back what the room it is given does not take, as the
// terminal leaves it to the kernel.
class HoldingSource final : public KeySource {
 public:
  void TakeKeys(std::vector<std::string>& presses) override {
    // The cast gives the largest size_t, which means no limit.
    TakeKeysUpTo(presses, static_cast<std::size_t>(-1));
  }
  void TakeKeysUpTo(std::vector<std::string>& presses, std::size_t room) override {
    // Recorded before anything is taken, and also when the room is zero, so the tests can see a
    // request that yielded nothing.
    rooms.push_back(room);
    for (; room > 0 && !waiting.empty(); --room) {
      presses.push_back(std::move(waiting.front()));
      waiting.pop_front();
    }
  }
  // Each wait lets one more press arrive.
  void AwaitKeys() override {
    // Counted even when nothing is left to arrive; the call returns at once instead of blocking.
    ++awaits;
    if (later.empty()) return;
    waiting.push_back(std::move(later.front()));
    later.pop_front();
  }

  std::deque<std::string> waiting;
  std::deque<std::string> later;
  std::vector<std::size_t> rooms;
  int awaits = 0;
};

TEST(KeyboardRoomTest, ABurstWaitsInTheSourceAndIsTakenWholeInOrder) {
  HoldingSource source;
  int beeps = 0;
  Keyboard keyboard(source, [&beeps] { ++beeps; });
  // More than three fills, and not a whole multiple, so the refill has to work many times and also
  // run dry.
  constexpr std::size_t kBurst = 3 * Keyboard::kTypeAheadCapacity + 5;
  for (std::size_t i = 0; i < kBurst; ++i)
    source.waiting.push_back(std::string(1, static_cast<char>('a' + i % 26)));

  ASSERT_EQ(keyboard.PollKey(), "a");
  EXPECT_EQ(source.rooms.back(), Keyboard::kTypeAheadCapacity);
  EXPECT_EQ(source.waiting.size(), kBurst - Keyboard::kTypeAheadCapacity);
  std::size_t polled = 1;
  // Each poll after the first frees one slot, and the next one refills it from the source. Once
  // the source is empty the room grows, so the value is then compared only with itself.
  for (std::string k = keyboard.PollKey(); !k.empty(); k = keyboard.PollKey()) {
    ASSERT_EQ(k, std::string(1, static_cast<char>('a' + polled % 26))) << "key " << polled;
    // After each poll the type-ahead was full again: one slot of room.
    ASSERT_EQ(source.rooms.back(), source.waiting.empty() ? source.rooms.back() : 1u);
    ++polled;
  }
  EXPECT_EQ(polled, kBurst);
  EXPECT_EQ(beeps, 0);
}

// Paste keys carry up to a kilobyte each: past kTypeAheadBytes the room is
// none, whatever the count of keys, until the type-ahead drains below it.
TEST(KeyboardRoomTest, LargeKeysEndTheRoomByTheirBytes) {
  HoldingSource source;
  Keyboard keyboard(source, [] {});
  const std::string chunk(1024, 'p');
  // Eight chunks more than the byte limit holds. They are all taken by the first poll, because
  // room is handed out as a number of keys before their sizes are known.
  const std::size_t chunks = Keyboard::kTypeAheadBytes / chunk.size() + 8;
  for (std::size_t i = 0; i < chunks; ++i)
    source.waiting.push_back(chunk);
  ASSERT_EQ(keyboard.PollKey(), chunk);
  source.waiting.push_back("z");

  std::size_t polled = 1;
  for (; polled < chunks; ++polled) {
    ASSERT_EQ(keyboard.PollKey(), chunk) << "key " << polled;
    // Asked while the type-ahead still held this key and those after it.
    const std::size_t heldBefore = (chunks - polled) * chunk.size();
    if (heldBefore >= Keyboard::kTypeAheadBytes) {
      EXPECT_EQ(source.rooms.back(), 0u) << "key " << polled;
      EXPECT_EQ(source.waiting.size(), 1u) << "key " << polled;
    }
  }
  EXPECT_GT(source.rooms.back(), 0u);
  // "z" entered the source after the chunks, so it must also come out after them.
  EXPECT_EQ(keyboard.PollKey(), "z");
}

TEST(KeyboardRoomTest, AWaitWithTheTypeAheadFullStillTakesOnePress) {
  HoldingSource source;
  int beeps = 0;
  Keyboard keyboard(source, [&beeps] { ++beeps; });
  for (std::size_t i = 0; i < Keyboard::kTypeAheadCapacity + 1; ++i)
    source.waiting.push_back("k");
  ASSERT_EQ(keyboard.PollKey(), "k");
  source.later.push_back("w");
  keyboard.WaitForKey();  // takes the last "k" into the free slot, then waits
  EXPECT_EQ(source.awaits, 1);
  // No slot was free, yet a room of one was offered. With a room of zero the "w" would stay in the
  // source unseen and could not end the wait.
  EXPECT_EQ(source.rooms.back(), 1u);
  EXPECT_EQ(beeps, 1);  // the "w" that ended the wait found no room
  EXPECT_TRUE(source.waiting.empty());
}

TEST_F(KeyboardTest, PressRefusedForOverflowStillEndsTheWait) {
  for (std::size_t i = 0; i < Keyboard::kTypeAheadCapacity; ++i)
    terminal.Press("k");
  terminal.Later({"x"});
  terminal.Later({"y"});
  // The waiting "k" presses fill the type-ahead first. Then "x" arrives, is refused with a beep,
  // and still ends the wait, so "y" is not waited for.
  keyboard.WaitForKey();
  EXPECT_EQ(terminal.awaitCount(), 1);
  EXPECT_EQ(beeps, 1);
}

}  // namespace
}  // namespace glyphsmith::console
