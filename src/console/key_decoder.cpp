#include "console/key_decoder.h"

#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/key_sequences.h"

// The input grammar. A terminal sends keys as single bytes, as UTF-8 characters
// and as ECMA-48 escape sequences:
//   CSI  ESC [  parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E
//   SS3  ESC O  (parameter bytes, a liberty some terminals take) and one final byte
//   OSC, DCS, SOS, PM, APC  ESC ] P X ^ _  a string up to BEL or ST (ESC \)
// Every sequence is consumed whole, known or not, so no part of a report or of
// an unknown key is ever read as Esc (which ends the editor) or as typing.
// Raw C1 bytes (0x9B for CSI) are not taken as controls: input is UTF-8.
//
// A few terminal forms that bend the grammar are taken as they are sent:
//   CSI [ x      the Linux console's F1-F5 carry one more byte after the '['
//   CSI n $      rxvt's Shift forms end on '$', an intermediate byte
//   CSI M b x y  an X10 mouse report carries three raw bytes after the 'M'
// ESC with any other byte is Alt with that key; ESC ESC and a CSI or SS3
// sequence is Alt with that sequence's key (rxvt, xterm's metaSendsEscape).
//
// A sequence that names no known key is told apart by its shape: SS3, CSI n ~
// (but for the paste markers 200 and 201), the rxvt endings $ ^ @, and CSI
// with plain numeric parameters and a cursor, function or keypad key's final
// (A-H, P, Q, S, Z, a-d, and u of the CSI u keyboard protocols) are keys the
// program does not know. Everything else is something the terminal sends on
// its own: reports end on other finals (R cursor position, I and O focus, M
// and m mouse, n, c, t, y answers) or carry private markers < = > ? or
// intermediates, and control strings are never keys.

namespace glyphsmith::console {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}
bool IsParameter(char c) {
  return Byte(c) >= 0x30 && Byte(c) <= 0x3F;
}
bool IsIntermediate(char c) {
  return Byte(c) >= 0x20 && Byte(c) <= 0x2F;
}
bool IsFinal(char c) {
  return Byte(c) >= 0x40 && Byte(c) <= 0x7E;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

DecodeResult Key(std::string key, std::size_t consumed) {
  return {DecodeStatus::kKey, consumed, std::move(key), false, true, false};
}
// A key press that has no key string.
DecodeResult DroppedKey(std::size_t consumed, bool beep = false) {
  return {DecodeStatus::kDropped, consumed, "", beep, true, false};
}
// A report, a control string, a fragment: no key was pressed.
DecodeResult Dropped(std::size_t consumed) {
  return {DecodeStatus::kDropped, consumed, "", false, false, false};
}
DecodeResult Partial() {
  return {};
}

// How far an escape sequence reaches into the bytes at hand.
enum class Extent {
  kComplete,    // length: the whole sequence
  kIncomplete,  // the bytes end inside it
  kBroken,      // length: the bytes before one that cannot continue it
};

struct Reach {
  Extent extent;
  std::size_t length;
};

Reach Complete(std::size_t length) {
  return {Extent::kComplete, length};
}
Reach Incomplete() {
  return {Extent::kIncomplete, 0};
}
Reach Broken(std::size_t length) {
  return {Extent::kBroken, length};
}

Reach ScanControlSequence(std::string_view s) {
  std::size_t i = 2;
  bool digitsOnly = true;
  for (; i < s.size() && IsParameter(s[i]); ++i)
    digitsOnly = digitsOnly && IsDigit(s[i]);
  if (i < s.size() && s[i] == '$' && i > 2 && digitsOnly) return Complete(i + 1);
  while (i < s.size() && IsIntermediate(s[i]))
    ++i;
  if (i == s.size()) return Incomplete();
  if (!IsFinal(s[i])) return Broken(i);
  ++i;
  if (i == 3 && s[2] == '[') {
    if (i == s.size()) return Incomplete();
    if (!IsFinal(s[i])) return Broken(i);
    return Complete(i + 1);
  }
  if (i == 3 && s[2] == 'M') {
    constexpr std::size_t kMouseReportLength = 6;
    if (s.size() < kMouseReportLength) return Incomplete();
    return Complete(kMouseReportLength);
  }
  return Complete(i);
}

Reach ScanSingleShift(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && IsParameter(s[i]))
    ++i;
  if (i == s.size()) return Incomplete();
  if (!IsFinal(s[i])) return Broken(i);
  return Complete(i + 1);
}

// An ESC inside the string that does not begin ST breaks it off: the string is
// dropped and the ESC begins the next key.
Reach ScanControlString(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (s[i] == kBel) return Complete(i + 1);
    if (s[i] != kEsc) continue;
    if (i + 1 == s.size()) return Incomplete();
    if (s[i + 1] == '\\') return Complete(i + 2);
    return Broken(i);
  }
  return Incomplete();
}

// Whether ESC and c begin a sequence rather than Alt with c.
bool BeginsSequence(char c) {
  switch (c) {
    case '[':
    case 'O':
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return true;
    default:
      return false;
  }
}

Reach ScanSequence(std::string_view s) {
  if (s[1] == '[') return ScanControlSequence(s);
  if (s[1] == 'O') return ScanSingleShift(s);
  return ScanControlString(s);
}

// Whether a complete sequence that no row of the table names is still a key
// press (see the grammar notes above).
bool IsUnknownKey(std::string_view sequence) {
  if (sequence[1] == 'O') return true;
  if (sequence[1] != '[') return false;
  const std::string_view body = sequence.substr(2);
  // CSI [ x is only ever the Linux console's function keys; CSI M the X10 mouse.
  if (body[0] == '[') return true;
  if (body[0] == 'M') return false;
  const std::string_view parameters = body.substr(0, body.size() - 1);
  if (parameters.find_first_not_of("0123456789;:") != std::string_view::npos) return false;
  const char final = body.back();
  if (final == '~') return parameters != "200" && parameters != "201";
  constexpr std::string_view kKeyFinals = "ABCDEFGHPQSZabcdu$^@";
  return kKeyFinals.find(final) != std::string_view::npos;
}

// A complete sequence: its key, a key press the program has no key string for,
// or a report.
DecodeResult SequenceResult(std::string_view sequence, KeyDialect dialect) {
  if (const KeySequence* row = FindKeySequence(sequence, dialect))
    return Key(row->key, sequence.size());
  if (IsUnknownKey(sequence)) return DroppedKey(sequence.size());
  return Dropped(sequence.size());
}

// Bytes that are a key of their own unless more follows at once. The program
// asks for no control string, so ESC and a string introducer with nothing
// after it is Alt with that key (P and X with Shift); waiting on it would
// swallow the keys typed next into the string. ESC [ and ESC O, which begin
// almost every key sequence, wait for their rest like any other partial.
bool IsEscAmbiguous(std::string_view bytes) {
  if (bytes == "\x1b" || bytes == "\x1b\x1b") return true;
  if (bytes.size() != 2 || bytes[0] != kEsc) return false;
  return std::string_view("PX]^_").find(bytes[1]) != std::string_view::npos;
}

enum class Utf8Status { kValid, kIncomplete, kInvalid };

struct Utf8 {
  Utf8Status status;
  std::size_t length;  // valid: the character's bytes; invalid: the bytes to drop
  char32_t codePoint;
};

// Well-formed UTF-8 only: no overlong forms, surrogates or code points above
// U+10FFFF. An ill-formed sequence is dropped up to the first byte that cannot
// continue it, so a following good character survives.
Utf8 DecodeUtf8(std::string_view s) {
  const unsigned lead = Byte(s[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Status::kInvalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return {Utf8Status::kIncomplete, i, 0};
    const unsigned b = Byte(s[i]);
    if (b < low || b > high) return {Utf8Status::kInvalid, i, 0};
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {Utf8Status::kValid, length, cp};
}

DecodeResult DecodeCharacter(std::string_view s, bool timedOut) {
  const Utf8 ch = DecodeUtf8(s);
  if (ch.status == Utf8Status::kIncomplete) return timedOut ? Dropped(s.size()) : Partial();
  if (ch.status == Utf8Status::kInvalid) return Dropped(ch.length);
  // C1 controls are no typed characters, so they neither beep nor count as a press.
  if (ch.codePoint < 0xA0) return Dropped(ch.length);
  if (const auto code = Cp437FromUnicode(ch.codePoint)) {
    return Key(std::string(1, static_cast<char>(*code)), ch.length);
  }
  return DroppedKey(ch.length, true);
}

DecodeResult AltKey(char c) {
  std::string key = AltKeyOf(c);
  if (key.empty()) return DroppedKey(2);
  return Key(std::move(key), 2);
}

// ESC ESC: Alt with the key of a CSI or SS3 sequence that follows; otherwise
// the first ESC is the Esc key (pressed twice, or Alt+Esc, which the PC keeps;
// or pressed just before the terminal sent a report).
DecodeResult DecodeDoubleEscape(std::string_view s, bool timedOut, KeyDialect dialect) {
  if (s.size() == 2) return timedOut ? Key("\x1b", 1) : Partial();
  if (s[2] != '[' && s[2] != 'O') return Key("\x1b", 1);
  const std::string_view inner = s.substr(1);
  const Reach reach = ScanSequence(inner);
  switch (reach.extent) {
    case Extent::kComplete: {
      const std::string_view sequence = inner.substr(0, reach.length);
      const KeySequence* row = FindKeySequence(sequence, dialect);
      if (row == nullptr && !IsUnknownKey(sequence)) return Key("\x1b", 1);
      if (row == nullptr || row->altKey.empty()) return DroppedKey(1 + reach.length);
      return Key(row->altKey, 1 + reach.length);
    }
    case Extent::kIncomplete:
      return timedOut ? Dropped(s.size()) : Partial();
    case Extent::kBroken:
      break;
  }
  return Dropped(1 + reach.length);
}

DecodeResult DecodeEscape(std::string_view s, bool timedOut, KeyDialect dialect) {
  if (s.size() == 1) return timedOut ? Key("\x1b", 1) : Partial();
  const char next = s[1];
  if (next == kEsc) return DecodeDoubleEscape(s, timedOut, dialect);
  if (BeginsSequence(next)) {
    const Reach reach = ScanSequence(s);
    switch (reach.extent) {
      case Extent::kComplete:
        return SequenceResult(s.substr(0, reach.length), dialect);
      case Extent::kIncomplete:
        if (!timedOut) return Partial();
        // Nothing more came after ESC and the introducer: Alt with that letter
        // (Alt+Shift+O sends ESC O). A longer fragment is dropped, never Esc.
        if (s.size() == 2) return AltKey(next);
        return Dropped(s.size());
      case Extent::kBroken:
        if (reach.length == 2) return AltKey(next);
        return Dropped(reach.length);
    }
  }
  if (Byte(next) >= 0x80) {
    // Alt with a non-ASCII character has no PC form.
    const Utf8 ch = DecodeUtf8(s.substr(1));
    if (ch.status == Utf8Status::kIncomplete) return timedOut ? Dropped(s.size()) : Partial();
    if (ch.status == Utf8Status::kInvalid) return Dropped(1);
    return DroppedKey(1 + ch.length);
  }
  return AltKey(next);
}

DecodeResult DecodeFirst(std::string_view bytes, bool timedOut, KeyDialect dialect) {
  const char first = bytes[0];
  if (first == kEsc) return DecodeEscape(bytes, timedOut, dialect);
  // Ctrl+Space sends 0, which as a key string would read as the start of an extended key.
  if (first == '\0') return DroppedKey(1);
  // Backspace: DEL on most terminals, BS on some.
  if (first == '\x7f') return Key("\b", 1);
  if (Byte(first) < 0x80) return Key(std::string(1, first), 1);
  return DecodeCharacter(bytes, timedOut);
}

}  // namespace

DecodeResult DecodeKey(std::string_view bytes, bool timedOut, KeyDialect dialect) {
  if (bytes.empty()) return Partial();
  DecodeResult result = DecodeFirst(bytes, timedOut, dialect);
  if (result.status == DecodeStatus::kPartial) result.escAmbiguous = IsEscAmbiguous(bytes);
  return result;
}

KeyDialect KeyDialectFor(std::string_view term) {
  if (term.starts_with("linux")) return KeyDialect::kLinuxConsole;
  if (term.starts_with("rxvt")) return KeyDialect::kRxvt;
  return KeyDialect::kXterm;
}

void KeyInput::Receive(std::string_view bytes, Clock::time_point at) {
  if (bytes.empty()) return;
  bytes_.erase(0, start_);
  start_ = 0;
  bytes_.append(bytes);
  lastArrival_ = at;
}

std::optional<DecodeResult> KeyInput::Next(Clock::time_point now) {
  const std::string_view pending = Pending();
  if (pending.empty()) return std::nullopt;
  DecodeResult result = DecodeKey(pending, false, dialect_);
  if (result.status == DecodeStatus::kPartial) {
    const auto wait = result.escAmbiguous ? kEscTimeout : kFragmentTimeout;
    if (now - lastArrival_ < wait) return std::nullopt;
    result = DecodeKey(pending, true, dialect_);
    // Every partial is decided once timed out; should one not be, its first
    // byte goes, so the input always moves on.
    if (result.status == DecodeStatus::kPartial) result = Dropped(1);
  }
  start_ += result.consumed;
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
  return result;
}

std::optional<KeyInput::Clock::time_point> KeyInput::Deadline() const {
  const std::string_view pending = Pending();
  if (pending.empty()) return std::nullopt;
  const DecodeResult result = DecodeKey(pending, false, dialect_);
  if (result.status != DecodeStatus::kPartial) return lastArrival_;
  return lastArrival_ + (result.escAmbiguous ? kEscTimeout : kFragmentTimeout);
}

}  // namespace glyphsmith::console
