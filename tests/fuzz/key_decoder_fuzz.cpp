// Built and run by scripts/run-fuzzers.sh.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/paste_keys.h"
#include "terminal/key_decoder.h"

using glyphsmith::terminal::DecodeKey;
using glyphsmith::terminal::DecodeResult;
using glyphsmith::terminal::DecodeStatus;
using glyphsmith::terminal::KeyInput;

namespace {

// A key string as the program takes it: one byte, an extended key, or a paste
// key whose text holds at most a chunk and no control code but the line end.
bool WellFormed(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  if (key.size() == 2) return key[0] == '\0';
  if (!glyphsmith::console::IsPaste(key)) return false;
  const std::string_view text = glyphsmith::console::PasteText(key);
  if (text.empty() || text.size() > glyphsmith::console::kPasteChunk) return false;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0 || b == 7 || (b >= 9 && b <= 12) || (b >= 28 && b <= 31)) return false;
  }
  return true;
}

// Drains the input as the terminal binding would once the lone-Esc timeout has
// passed: every call must take at least one byte and return a well-formed key string.
void DecodeAll(std::string_view rest) {
  while (!rest.empty()) {
    const auto waiting = DecodeKey(rest, false);
    if (waiting.status == DecodeStatus::kPartial && waiting.consumed != 0) std::abort();
    if (waiting.consumed > rest.size()) std::abort();

    const auto r = DecodeKey(rest, true);
    if (r.status == DecodeStatus::kPartial) std::abort();
    if (r.consumed == 0 || r.consumed > rest.size()) std::abort();
    if (r.status == DecodeStatus::kKey) {
      if (!WellFormed(r.key) || r.key.size() > 2) std::abort();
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
}

// The same bytes through KeyInput, in two reads cut where the first byte
// says, with the time standing still and then long past every timeout: each
// result is well formed. A paste that has begun may still wait for its end;
// nothing else may be left.
void ReceiveInTwoReads(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t cut = static_cast<unsigned char>(bytes[0]) % bytes.size();
  KeyInput input;
  const auto start = KeyInput::Clock::now();
  bool inPaste = false;
  const auto drain = [&](KeyInput::Clock::time_point now) {
    while (const std::optional<DecodeResult> r = input.Next(now)) {
      if (r->status == DecodeStatus::kPartial) std::abort();
      if (r->status == DecodeStatus::kKey && !WellFormed(r->key)) std::abort();
      if (r->beginsPaste) inPaste = true;
    }
  };
  input.Receive(bytes.substr(0, cut), start);
  drain(start);
  input.Receive(bytes.substr(cut), start);
  drain(start);
  drain(start + std::chrono::seconds(60));
  if (!inPaste && input.PendingBytes() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodeAll(bytes);
  ReceiveInTwoReads(bytes);
  return 0;
}
