#include "terminal/escape_delay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace glyphsmith::terminal {
namespace {

using std::chrono::milliseconds;

// The waits are the ones the manual page and README promise: 30 ms, 100 ms
// over SSH, and ESCDELAY up to 10000 ms.
TEST(EscapeDelayTest, EscdelayFirstThenTheKindOfSession) {
  struct Case {
    std::map<std::string, std::string> environment;
    milliseconds delay;
  };
  const Case cases[] = {
      {{}, milliseconds(30)},
      {{{"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"}}, milliseconds(100)},
      {{{"SSH_TTY", "/dev/pts/3"}}, milliseconds(100)},
      {{{"SSH_TTY", ""}}, milliseconds(30)},
      {{{"ESCDELAY", "250"}}, milliseconds(250)},
      {{{"ESCDELAY", "0"}}, milliseconds(0)},
      {{{"ESCDELAY", "10"}, {"SSH_CONNECTION", "x"}}, milliseconds(10)},
      // Not a whole number of milliseconds within reason: as if unset.
      {{{"ESCDELAY", ""}}, milliseconds(30)},
      {{{"ESCDELAY", "-5"}}, milliseconds(30)},
      {{{"ESCDELAY", "25ms"}}, milliseconds(30)},
      {{{"ESCDELAY", "99999999999"}}, milliseconds(30)},
      {{{"ESCDELAY", "10001"}, {"SSH_TTY", "/dev/pts/1"}}, milliseconds(100)},
      {{{"ESCDELAY", "10000"}}, milliseconds(10000)},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.environment)
      shown += name + "=" + value + " ";
    const milliseconds delay = EscapeDelay([&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(delay.count(), c.delay.count()) << shown;
  }
}

}  // namespace
}  // namespace glyphsmith::terminal
