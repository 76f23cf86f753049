/*
 * Measures the escape sequence at the start of a buffer without keeping state between calls.
 * ScanSequence picks a scanner by the second byte, and each scanner starts at index 2. An
 * incomplete result has length 0, so the caller must scan again from the ESC once more bytes
 * arrive.
 */
#include "terminal/sequence_scan.h"

namespace glyphsmith::terminal {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}
bool IsParameter(char c) {
  return Byte(c) >= 0x30 && Byte(c) <= 0x3F;
}
// Parameter and intermediate bytes together.
bool IsInsideControlSequence(char c) {
  return Byte(c) >= 0x20 && Byte(c) <= 0x3F;
}
bool IsFinal(char c) {
  return Byte(c) >= 0x40 && Byte(c) <= 0x7E;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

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
  // ESC [ 2 3 $ completes at 5 bytes. After no parameters, or one such as '?', the '$' counts as
  // an intermediate byte and a final is still needed.
  if (i < s.size() && s[i] == '$' && i > 2 && digitsOnly) return Complete(i + 1);
  while (i < s.size() && IsInsideControlSequence(s[i]))
    ++i;
  if (i == s.size()) return Incomplete();
  // The length excludes the offending byte, which stays for the caller to read afresh.
  if (!IsFinal(s[i])) return Broken(i);
  ++i;
  // Index 3 means the final came directly after the introducer, so ESC [ [ A takes 4 bytes.
  if (i == 3 && s[2] == '[') {
    if (i == s.size()) return Incomplete();
    if (!IsFinal(s[i])) return Broken(i);
    return Complete(i + 1);
  }
  // An 'M' after parameters skips this and ends the sequence itself.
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

Reach ScanControlString(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (s[i] == kBel) return Complete(i + 1);
    if (s[i] != kEsc) continue;
    // This ESC may be the first half of ST, so the next byte must decide.
    if (i + 1 == s.size()) return Incomplete();
    if (s[i + 1] == '\\') return Complete(i + 2);
    return Broken(i);
  }
  return Incomplete();
}

}  // namespace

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

}  // namespace glyphsmith::terminal
