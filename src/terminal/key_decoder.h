#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/escape_delay.h"
#include "terminal/key_sequences.h"

namespace glyphsmith::terminal {

// What the first bytes of the terminal's input stream amount to.
enum class DecodeStatus {
  kKey,      // a key press: `key` holds its key string
  kDropped,  // a complete sequence or character that is no key (consumed whole)
  kPartial,  // the bytes so far begin a sequence; wait for more (or time out)
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kPartial;
  std::size_t consumed = 0;  // bytes used; 0 for kPartial
  std::string key;           // key string for kKey
  bool beep = false;         // a typed character with no code page 437 form
  // A key was pressed: always for kKey; for kDropped, a key without a key
  // string (an unknown function key, Ctrl+Space, a character with no code
  // page 437 form, Alt with a key the PC has no Alt form of), as opposed to
  // what the terminal sends on its own (mouse, focus and cursor position
  // reports, paste markers, control strings) and broken fragments.
  bool keyPress = false;
  // kPartial only: the bytes are a key by themselves unless more follows at
  // once, so they are decided after the escape delay (escape_delay.h): a lone
  // ESC (also the second of ESC ESC), and ESC with a string introducer
  // P X ] ^ _, which is also Alt with that key. Any other partial is the start
  // of a sequence or character still on its way and waits up to
  // kFragmentTimeout.
  bool escAmbiguous = false;
  // kDropped only: the bracketed-paste start marker; what follows up to the
  // end marker is a paste, not keys.
  bool beginsPaste = false;
};

// How long the rest of any other unfinished sequence or character may take
// (a slow link, a busy multiplexer) before the fragment is given up.
inline constexpr std::chrono::milliseconds kFragmentTimeout{1000};
// An unfinished sequence longer than this is given up at once: no terminal
// sends one unasked, and waiting on it would hold any amount of input.
inline constexpr std::size_t kLongestSequence = 4096;

// Decodes the first key press at the start of `bytes` (which is not empty).
// A pure function of the bytes: `timedOut` says that no more bytes came within
// the timeout that applies to the partial (see escAmbiguous), so it is decided
// as it stands: a lone Esc is the Esc key, a longer fragment is dropped.
DecodeResult DecodeKey(std::string_view bytes, bool timedOut,
                       KeyDialect dialect = KeyDialect::kXterm);

// The dialect of the terminal named by $TERM.
KeyDialect KeyDialectFor(std::string_view term);

// The bytes read from the terminal and not yet decoded, with the time the last
// of them arrived: a partial at the end of the input is judged by the silence
// after its last byte, never by how late the program came to decode it.
//
// A bracketed paste comes out as paste keys (paste_keys.h): the first with at
// most kPasteChunk bytes of text marked as beginning the paste, the rest marked
// as going on with it, each given as soon as its text has arrived. Inside a
// paste nothing times out; it ends only at its end marker.
class KeyInput {
 public:
  using Clock = std::chrono::steady_clock;

  explicit KeyInput(KeyDialect dialect = KeyDialect::kXterm,
                    std::chrono::milliseconds escDelay = kLocalEscDelay)
      : dialect_(dialect), escDelay_(escDelay) {}

  // Bytes read at `at`.
  void Receive(std::string_view bytes, Clock::time_point at);

  // The next decided result (never kPartial), or nothing while the input is
  // empty or ends in a partial whose time is not up at `now`. The caller reads
  // every byte available before it asks, so that the silence is real.
  std::optional<DecodeResult> Next(Clock::time_point now);

  // When the input is decided if nothing more comes: the time its last byte
  // arrived when something can be decided now, the end of the wait when a
  // partial waits, nothing when nothing is left or a paste waits for its rest.
  std::optional<Clock::time_point> Deadline() const;

  // Bytes received and not yet decoded.
  std::size_t PendingBytes() const { return bytes_.size() - start_; }

 private:
  std::string_view Pending() const { return std::string_view(bytes_).substr(start_); }
  void Consume(std::size_t count);
  std::optional<DecodeResult> NextInPaste();

  KeyDialect dialect_;
  std::chrono::milliseconds escDelay_;
  bool inPaste_ = false;
  bool pasteGoesOn_ = false;  // a key of this paste has been given
  bool afterCr_ = false;      // the paste's text so far ends in CR
  // Decoded bytes are passed over rather than erased one key at a time, so a
  // paste of thousands of keys is decoded in linear time; the buffer is
  // compacted when more bytes arrive.
  std::string bytes_;
  std::size_t start_ = 0;
  Clock::time_point lastArrival_{};
};

}  // namespace glyphsmith::terminal
