#include "terminal/key_decoder.h"

#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/paste_keys.h"
#include "console/utf8.h"
#include "terminal/key_sequences.h"
#include "terminal/paste_text.h"
#include "terminal/sequence_scan.h"

// The input grammar. A terminal sends keys as single bytes, as UTF-8 characters
// and as ECMA-48 escape sequences (sequence_scan.h). Every sequence is consumed
// whole, known or not, so no part of a report or of an unknown key is ever read
// as Esc (which ends the editor) or as typing. Raw C1 bytes (0x9B for CSI) are
// not taken as controls: input is UTF-8.
//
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

namespace glyphsmith::terminal {

namespace {

constexpr char kEsc = '\x1b';

unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}

DecodeResult Key(std::string key, std::size_t consumed) {
  return {DecodeStatus::kKey, consumed, std::move(key), false, true, false, false};
}
// A key press that has no key string.
DecodeResult DroppedKey(std::size_t consumed, bool beep = false) {
  return {DecodeStatus::kDropped, consumed, "", beep, true, false, false};
}
// A report, a control string, a fragment: no key was pressed.
DecodeResult Dropped(std::size_t consumed) {
  return {DecodeStatus::kDropped, consumed, "", false, false, false, false};
}
DecodeResult Partial() {
  return {};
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
  DecodeResult result = Dropped(sequence.size());
  result.beginsPaste = sequence == kPasteStartMarker;
  return result;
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

DecodeResult DecodeCharacter(std::string_view s, bool timedOut) {
  const console::Utf8 ch = console::DecodeUtf8(s);
  if (ch.status == console::Utf8Status::kIncomplete)
    return timedOut ? Dropped(s.size()) : Partial();
  if (ch.status == console::Utf8Status::kInvalid) return Dropped(ch.length);
  // C1 controls are no typed characters, so they neither beep nor count as a press.
  if (ch.codePoint < 0xA0) return Dropped(ch.length);
  if (const auto code = console::Cp437FromUnicode(ch.codePoint)) {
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
        // (Alt+Shift+O sends ESC O). A longer fragment is dropped, never Esc,
        // but for an ESC at its end: only a string can end incomplete in one,
        // and that ESC, no ST after all, is the Esc key pressed after a string
        // that was never ended.
        if (s.size() == 2) return AltKey(next);
        if (s.back() == kEsc) return Dropped(s.size() - 1);
        return Dropped(s.size());
      case Extent::kBroken:
        if (reach.length == 2) return AltKey(next);
        return Dropped(reach.length);
    }
  }
  if (Byte(next) >= 0x80) {
    // Alt with a non-ASCII character has no PC form.
    const console::Utf8 ch = console::DecodeUtf8(s.substr(1));
    if (ch.status == console::Utf8Status::kIncomplete)
      return timedOut ? Dropped(s.size()) : Partial();
    if (ch.status == console::Utf8Status::kInvalid) return Dropped(1);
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

void KeyInput::Consume(std::size_t count) {
  start_ += count;
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
}

std::optional<DecodeResult> KeyInput::NextInPaste() {
  const std::string_view pending = Pending();
  PasteStep step = ScanPaste(pending, console::kPasteChunk, afterCr_);
  if (step.consumed == 0 && !step.ended && pending.size() > kLongestSequence) {
    // A sequence inside the paste that never ends is given up like any other.
    step.consumed = pending.size();
  }
  Consume(step.consumed);
  if (step.ended) inPaste_ = false;
  if (step.text.empty()) {
    if (step.ended) return Dropped(step.consumed);
    return std::nullopt;
  }
  DecodeResult result = Key(console::PasteKey(!pasteGoesOn_, step.text), step.consumed);
  pasteGoesOn_ = true;
  return result;
}

std::optional<DecodeResult> KeyInput::Next(Clock::time_point now) {
  if (inPaste_) return NextInPaste();
  const std::string_view pending = Pending();
  if (pending.empty()) return std::nullopt;
  DecodeResult result = DecodeKey(pending, false, dialect_);
  if (result.status == DecodeStatus::kPartial) {
    const auto wait = result.escAmbiguous ? escDelay_ : kFragmentTimeout;
    const bool tooLong = pending.size() > kLongestSequence;
    if (now - lastArrival_ < wait && !tooLong) return std::nullopt;
    result = DecodeKey(pending, true, dialect_);
    // Every partial is decided once timed out; should one not be, its first
    // byte goes, so the input always moves on.
    if (result.status == DecodeStatus::kPartial) result = Dropped(1);
  }
  Consume(result.consumed);
  if (result.beginsPaste) {
    inPaste_ = true;
    pasteGoesOn_ = false;
    afterCr_ = false;
  }
  return result;
}

std::optional<KeyInput::Clock::time_point> KeyInput::Deadline() const {
  const std::string_view pending = Pending();
  if (pending.empty()) return std::nullopt;
  if (inPaste_) {
    bool afterCr = afterCr_;
    const PasteStep step = ScanPaste(pending, console::kPasteChunk, afterCr);
    if (step.text.empty() && !step.ended && pending.size() <= kLongestSequence) {
      return std::nullopt;
    }
    return lastArrival_;
  }
  const DecodeResult result = DecodeKey(pending, false, dialect_);
  if (result.status != DecodeStatus::kPartial) return lastArrival_;
  return lastArrival_ + (result.escAmbiguous ? escDelay_ : kFragmentTimeout);
}

}  // namespace glyphsmith::terminal
