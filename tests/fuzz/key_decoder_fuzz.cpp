// Built and run by scripts/run-fuzzers.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

using glyphsmith::console::DecodeKey;
using glyphsmith::console::DecodeStatus;

// Drains the input as the terminal binding would once the lone-Esc timeout has
// passed: every call must take at least one byte and return a well-formed key string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const auto waiting = DecodeKey(rest, false);
    if (waiting.status == DecodeStatus::kPartial && waiting.consumed != 0) std::abort();
    if (waiting.consumed > rest.size()) std::abort();

    const auto r = DecodeKey(rest, true);
    if (r.status == DecodeStatus::kPartial) std::abort();
    if (r.consumed == 0 || r.consumed > rest.size()) std::abort();
    if (r.status == DecodeStatus::kKey) {
      const bool ordinary = r.key.size() == 1 && r.key[0] != '\0';
      const bool extended = r.key.size() == 2 && r.key[0] == '\0';
      if (!ordinary && !extended) std::abort();
      // Esc ends the editor: only a lone ESC, or the first of two, may give it.
      if (r.key == "\x1b" && !(rest.size() == 1 || rest[1] == '\x1b')) std::abort();
    } else if (!r.key.empty()) {
      std::abort();
    }
    // A complete key does not depend on the timeout.
    if (waiting.status != DecodeStatus::kPartial &&
        (waiting.status != r.status || waiting.consumed != r.consumed || waiting.key != r.key)) {
      std::abort();
    }
    rest.remove_prefix(r.consumed);
  }
  return 0;
}
