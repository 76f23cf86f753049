/*
 * Runs EscapeDelay against small made-up environments and compares the delay it picks. A usable
 * ESCDELAY wins over the SSH variables, a filled-in SSH variable selects the remote delay, and
 * otherwise the local one applies.
 */
#include "terminal/escape_delay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace glyphsmith::terminal {
namespace {

using std::chrono::milliseconds;

TEST(EscapeDelayTest, EscdelayFirstThenTheKindOfSession) {
  struct Case {
    std::map<std::string, std::string> environment;
    milliseconds delay;
  };
  const Case cases[] = {
      {{}, kLocalEscDelay},
      {{{"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"}}, kRemoteEscDelay},
      {{{"SSH_TTY", "/dev/pts/3"}}, kRemoteEscDelay},
      {{{"SSH_TTY", ""}}, kLocalEscDelay},
      {{{"ESCDELAY", "250"}}, milliseconds(250)},
      {{{"ESCDELAY", "0"}}, milliseconds(0)},
      {{{"ESCDELAY", "10"}, {"SSH_CONNECTION", "x"}}, milliseconds(10)},
      // Not a whole number of milliseconds within reason: as if unset.
      {{{"ESCDELAY", ""}}, kLocalEscDelay},
      {{{"ESCDELAY", "-5"}}, kLocalEscDelay},
      {{{"ESCDELAY", "25ms"}}, kLocalEscDelay},
      {{{"ESCDELAY", "99999999999"}}, kLocalEscDelay},
      {{{"ESCDELAY", "10001"}, {"SSH_TTY", "/dev/pts/1"}}, kRemoteEscDelay},
      {{{"ESCDELAY", "10000"}}, kLongestEscDelay},
  };
  for (const Case& c : cases) {
    // The cases have no names, so a failure message spells out the environment instead.
    std::string shown;
    for (const auto& [name, value] : c.environment)
      shown += name + "=" + value + " ";
    // The lookup answers as getenv does, with null for an absent name, which keeps unset and empty
    // variables apart.
    const milliseconds delay = EscapeDelay([&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(delay.count(), c.delay.count()) << shown;
  }
}

}  // namespace
}  // namespace glyphsmith::terminal
