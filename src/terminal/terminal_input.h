#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cursor_report.h"
#include "terminal/input_charset.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_session.h"

namespace glyphsmith::terminal {

// The character set the locale gives the bytes the terminal sends.
InputCharset LocaleCharset();

// The keyboard side of the session: the wait for input, the reads, the
// decoding into key strings (escape timing and bracketed paste included), and
// the answer to the start's question where the cursor is, told apart from
// what the user typed around it.
class TerminalInput {
 public:
  explicit TerminalInput(TerminalSession& session) : session_(session) {}

  const InputCharset& charset() const { return charset_; }
  void SetCharset(const InputCharset& charset) { charset_ = charset; }
  // The key sequences of the terminal named by TERM (null when unset), and the
  // wait after a lone Esc.
  void SetDialect(const char* term);

  // Asks the terminal where its cursor is; false when the question could not
  // be sent.
  bool AskCursorPosition();
  // Waits for the answer for a short while; keys typed before or around it
  // are kept as type-ahead.
  CursorPosition AwaitCursorReport();

  // Appends up to `room` presses: those decided already, then, if there is
  // room left and the terminal may hold input, those of one read.
  void Take(std::vector<std::string>& presses, std::size_t room);
  // Blocks until input, a signal, or the moment a pending sequence is decided.
  void Await();

 private:
  void Receive(std::string_view bytes, KeyInput::Clock::time_point at);
  bool InputMayWait();
  void ReadOnce();
  std::size_t Decode(std::vector<std::string>& presses, std::size_t room);
  void Beep();

  TerminalSession& session_;
  InputCharset charset_ = InputCharset::Utf8();
  KeyInput input_;  // bytes read and not yet decoded
  // Until a late answer to the start's question can no longer come.
  std::optional<CursorQuery> cursorQuery_;
  // The terminal may hold input not yet read: the last wait saw some, or the
  // last read filled its buffer.
  bool waitSawInput_ = false;
  bool lastReadFull_ = false;
  std::string converted_;
};

}  // namespace glyphsmith::terminal
