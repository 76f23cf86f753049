#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "terminal/key_sequences.h"

namespace glyphsmith::terminal {
namespace {

using namespace std::string_view_literals;

// What a decode is expected to give, status and flags in one.
enum class Want {
  kKey,      // a key with its key string
  kPress,    // a key press without a key string
  kDropped,  // no key press: a report, a control string, a fragment
  kPartial,  // waits for the rest of a sequence or character
  kEscWait,  // waits the short Esc timeout: a key by itself unless more follows
};
constexpr auto kKey = Want::kKey;
constexpr auto kPress = Want::kPress;
constexpr auto kDropped = Want::kDropped;
constexpr auto kPartial = Want::kPartial;
constexpr auto kEscWait = Want::kEscWait;

// Bytes as C escapes, so a failing input or key string is readable.
std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      out += "\\e";
    } else if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
  }
  return out;
}

std::string Describe(Want want, std::string_view key, std::size_t consumed, bool beep) {
  std::string out;
  switch (want) {
    case kKey:
      out = "key";
      break;
    case kPress:
      out = "press";
      break;
    case kDropped:
      out = "dropped";
      break;
    case kPartial:
      out = "partial";
      break;
    case kEscWait:
      out = "partial (Esc wait)";
      break;
  }
  if (!key.empty()) out += " \"" + Escaped(key) + "\"";
  out += " consumed " + std::to_string(consumed);
  if (beep) out += " with beep";
  return out;
}

// Also shows a flag that contradicts the status (a partial that claims a press).
std::string Describe(const DecodeResult& r) {
  Want want = kDropped;
  std::string odd;
  switch (r.status) {
    case DecodeStatus::kKey:
      want = kKey;
      if (!r.keyPress) odd += " without keyPress";
      if (r.escAmbiguous) odd += " with escAmbiguous";
      break;
    case DecodeStatus::kDropped:
      want = r.keyPress ? kPress : kDropped;
      if (r.escAmbiguous) odd += " with escAmbiguous";
      break;
    case DecodeStatus::kPartial:
      want = r.escAmbiguous ? kEscWait : kPartial;
      if (r.keyPress) odd += " with keyPress";
      break;
  }
  return Describe(want, r.key, r.consumed, r.beep) + odd;
}

std::string Ext(int scanCode) {
  return ExtendedKey(static_cast<std::uint8_t>(scanCode));
}

struct Case {
  std::string_view bytes;
  bool timedOut;
  Want want;
  std::string key;
  std::size_t consumed;
  bool beep = false;
};

void ExpectCases(const std::vector<Case>& cases, KeyDialect dialect = KeyDialect::kXterm) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(DecodeKey(c.bytes, c.timedOut, dialect)),
              Describe(c.want, c.key, c.consumed, c.beep))
        << "input \"" << Escaped(c.bytes) << "\"" << (c.timedOut ? " timed out" : "");
  }
}

constexpr KeyDialect kDialects[] = {KeyDialect::kXterm, KeyDialect::kLinuxConsole,
                                    KeyDialect::kRxvt};

std::string DialectName(KeyDialect dialect) {
  switch (dialect) {
    case KeyDialect::kXterm:
      break;
    case KeyDialect::kLinuxConsole:
      return "Linux console";
    case KeyDialect::kRxvt:
      return "rxvt";
  }
  return "xterm";
}

TEST(KeyDecoderTest, SingleBytesAreTheirOwnKeys) {
  ExpectCases({
      {"a", false, kKey, "a", 1},
      {"Z", false, kKey, "Z", 1},
      {" ", false, kKey, " ", 1},
      {"~", false, kKey, "~", 1},
      {"ab", false, kKey, "a", 1},
      {"\r", false, kKey, "\r", 1},
      {"\n", false, kKey, "\n", 1},
      {"\t", false, kKey, "\t", 1},
      {"\x01", false, kKey, "\x01", 1},
      {"\x1a", false, kKey, "\x1a", 1},
      {"\x1c", false, kKey, "\x1c", 1},
      {"\x1f", false, kKey, "\x1f", 1},
      // Backspace comes as DEL or as BS; both are BS.
      {"\x7f", false, kKey, "\b", 1},
      {"\b", false, kKey, "\b", 1},
      // Ctrl+Space: a lone 0 would read as half an extended key.
      {"\0a"sv, false, kPress, "", 1},
  });
}

TEST(KeyDecoderTest, LoneEscIsEscOnlyAfterTheTimeout) {
  ExpectCases({
      {"\x1b", false, kEscWait, "", 0},
      {"\x1b", true, kKey, "\x1b", 1},
      // ESC ESC: the first is Esc unless a CSI or SS3 sequence follows.
      {"\x1b\x1b", false, kEscWait, "", 0},
      {"\x1b\x1b", true, kKey, "\x1b", 1},
      {"\x1b\x1b"
       "a",
       false, kKey, "\x1b", 1},
      {"\x1b\x1b\x1b", false, kKey, "\x1b", 1},
      // ... or a report the terminal sent just after the Esc key.
      {"\x1b\x1b[I", false, kKey, "\x1b", 1},
      {"\x1b\x1b[M !!", false, kKey, "\x1b", 1},
      {"\x1b\x1b[12;40R", false, kKey, "\x1b", 1},
  });
}

// Only bytes that are a key by themselves take the short Esc wait; the start
// of any longer sequence or of a character waits for its rest.
TEST(KeyDecoderTest, WhichPartialsTakeTheShortEscWait) {
  ExpectCases({
      {"\x1bP", false, kEscWait, "", 0},
      {"\x1bX", false, kEscWait, "", 0},
      {"\x1b]", false, kEscWait, "", 0},
      {"\x1b^", false, kEscWait, "", 0},
      {"\x1b_", false, kEscWait, "", 0},
      {"\x1b[", false, kPartial, "", 0},
      {"\x1bO", false, kPartial, "", 0},
      {"\x1b[1", false, kPartial, "", 0},
      {"\x1b\x1b[", false, kPartial, "", 0},
      {"\x1bP1$r", false, kPartial, "", 0},
      {"\x1b]0;title\x1b", false, kPartial, "", 0},
      {"\x1b\xc3", false, kPartial, "", 0},
      {"\xe2\x96", false, kPartial, "", 0},
  });
}

TEST(KeyDecoderTest, EscWithAKeyIsAlt) {
  ExpectCases({
      {"\x1b"
       "a",
       false, kKey, Ext(30), 2},
      {"\x1b"
       "A",
       false, kKey, Ext(30), 2},
      {"\x1b"
       "q",
       false, kKey, Ext(16), 2},
      {"\x1b"
       "p",
       false, kKey, Ext(25), 2},
      {"\x1b"
       "l",
       false, kKey, Ext(38), 2},
      {"\x1b"
       "z",
       false, kKey, Ext(44), 2},
      {"\x1b"
       "M",
       false, kKey, Ext(50), 2},
      {"\x1b"
       "ab",
       false, kKey, Ext(30), 2},
      // Alt+1 to Alt+4 open the dialogs like F1-F4.
      {"\x1b"
       "1",
       false, kKey, Ext(59), 2},
      {"\x1b"
       "4",
       false, kKey, Ext(62), 2},
      {"\x1b"
       "5",
       false, kKey, Ext(124), 2},
      {"\x1b"
       "9",
       false, kKey, Ext(128), 2},
      {"\x1b"
       "0",
       false, kKey, Ext(129), 2},
      // Alt+Z and Alt+Y, the undo and redo keys, with or without Shift.
      {"\x1b"
       "Z",
       false, kKey, Ext(44), 2},
      {"\x1b"
       "y",
       false, kKey, Ext(21), 2},
      {"\x1b"
       "Y",
       false, kKey, Ext(21), 2},
      // Alt+Backspace, whether Backspace sends DEL or BS; never Esc and a Backspace.
      {"\x1b\x7f", false, kKey, Ext(14), 2},
      {"\x1b\b", false, kKey, Ext(14), 2},
      {"\x1b\x7f"
       "a",
       false, kKey, Ext(14), 2},
      // Alt with a key the PC gives no Alt form: the pair goes as a press, never an Esc.
      {"\x1b!", false, kPress, "", 2},
      {"\x1b ", false, kPress, "", 2},
      {"\x1b\r", false, kPress, "", 2},
      {"\x1b\x01", false, kPress, "", 2},
      {"\x1b\xc3\xa9", false, kPress, "", 3},
      {"\x1b\xc3", false, kPartial, "", 0},
      {"\x1b\xc3", true, kDropped, "", 2},
      {"\x1b\xff"
       "a",
       false, kDropped, "", 1},
      // A sequence introducer with nothing after it, once the time is up.
      {"\x1bO", true, kKey, Ext(24), 2},
      {"\x1bP", true, kKey, Ext(25), 2},
      {"\x1bX", true, kKey, Ext(45), 2},
      {"\x1b[", true, kPress, "", 2},
      {"\x1b]", true, kPress, "", 2},
      // ... or with a byte after it that cannot go on with the sequence.
      {"\x1bO\x01", false, kKey, Ext(24), 2},
      {"\x1b[\r", false, kPress, "", 2},
  });
}

TEST(KeyDecoderTest, CursorAndEditingKeys) {
  ExpectCases({
      {"\x1b[A", false, kKey, Ext(72), 3},
      {"\x1b[B", false, kKey, Ext(80), 3},
      {"\x1b[C", false, kKey, Ext(77), 3},
      {"\x1b[D", false, kKey, Ext(75), 3},
      {"\x1b[H", false, kKey, Ext(71), 3},
      {"\x1b[F", false, kKey, Ext(79), 3},
      {"\x1bOA", false, kKey, Ext(72), 3},
      {"\x1bOD", false, kKey, Ext(75), 3},
      {"\x1bOH", false, kKey, Ext(71), 3},
      {"\x1bOF", false, kKey, Ext(79), 3},
      {"\x1b[1~", false, kKey, Ext(71), 4},
      {"\x1b[7~", false, kKey, Ext(71), 4},
      {"\x1b[4~", false, kKey, Ext(79), 4},
      {"\x1b[8~", false, kKey, Ext(79), 4},
      {"\x1b[2~", false, kKey, Ext(82), 4},
      {"\x1b[3~", false, kKey, Ext(83), 4},
      {"\x1b[5~", false, kKey, Ext(73), 4},
      {"\x1b[6~", false, kKey, Ext(81), 4},
      {"\x1b[Z", false, kKey, Ext(15), 3},
      // Followed by more input, only the sequence is taken.
      {"\x1b[Ax", false, kKey, Ext(72), 3},
      {"\x1b[A\x1b[B", true, kKey, Ext(72), 3},
  });
}

TEST(KeyDecoderTest, FunctionKeysOfEveryFamily) {
  ExpectCases({
      // xterm and VT100: SS3 P-S.
      {"\x1bOP", false, kKey, Ext(59), 3},
      {"\x1bOQ", false, kKey, Ext(60), 3},
      {"\x1bOR", false, kKey, Ext(61), 3},
      {"\x1bOS", false, kKey, Ext(62), 3},
      // VT220, rxvt, screen, tmux: numbered.
      {"\x1b[11~", false, kKey, Ext(59), 5},
      {"\x1b[14~", false, kKey, Ext(62), 5},
      {"\x1b[15~", false, kKey, Ext(63), 5},
      {"\x1b[17~", false, kKey, Ext(64), 5},
      {"\x1b[21~", false, kKey, Ext(68), 5},
      {"\x1b[23~", false, kKey, Ext(133), 5},
      {"\x1b[24~", false, kKey, Ext(134), 5},
      // The Linux console.
      {"\x1b[[A", false, kKey, Ext(59), 4},
      {"\x1b[[D", false, kKey, Ext(62), 4},
      {"\x1b[[E", false, kKey, Ext(63), 4},
      {"\x1b[[", false, kPartial, "", 0},
      {"\x1b[[", true, kDropped, "", 3},
  });
}

TEST(KeyDecoderTest, ModifierDigitsAltOverCtrlOverShift) {
  // Digits 2-8: Shift, Alt, Shift+Alt, Ctrl, Ctrl+Shift, Ctrl+Alt, all three.
  ExpectCases({
      {"\x1b[1;2A", false, kKey, Ext(72), 6},
      {"\x1b[1;3A", false, kKey, Ext(152), 6},
      {"\x1b[1;4A", false, kKey, Ext(152), 6},
      {"\x1b[1;5A", false, kKey, Ext(141), 6},
      {"\x1b[1;6A", false, kKey, Ext(141), 6},
      {"\x1b[1;7A", false, kKey, Ext(152), 6},
      {"\x1b[1;8A", false, kKey, Ext(152), 6},
      {"\x1b[1;5B", false, kKey, Ext(145), 6},
      {"\x1b[1;3B", false, kKey, Ext(160), 6},
      {"\x1b[1;5D", false, kKey, Ext(115), 6},
      {"\x1b[1;3D", false, kKey, Ext(155), 6},
      {"\x1b[1;5C", false, kKey, Ext(116), 6},
      {"\x1b[1;3C", false, kKey, Ext(157), 6},
      {"\x1b[1;5H", false, kKey, Ext(119), 6},
      {"\x1b[1;3H", false, kKey, Ext(151), 6},
      {"\x1b[1;5F", false, kKey, Ext(117), 6},
      {"\x1b[1;3F", false, kKey, Ext(159), 6},
      {"\x1bO5C", false, kKey, Ext(116), 4},
      {"\x1b[5;5~", false, kKey, Ext(132), 6},
      {"\x1b[5;3~", false, kKey, Ext(153), 6},
      {"\x1b[6;5~", false, kKey, Ext(118), 6},
      {"\x1b[6;3~", false, kKey, Ext(161), 6},
      {"\x1b[3;2~", false, kKey, Ext(83), 6},
      {"\x1b[3;5~", false, kKey, Ext(147), 6},
      {"\x1b[2;3~", false, kKey, Ext(162), 6},
      // F1-F12 with Shift, Ctrl and Alt.
      {"\x1b[1;2P", false, kKey, Ext(84), 6},
      {"\x1b[1;5P", false, kKey, Ext(94), 6},
      {"\x1b[1;3P", false, kKey, Ext(104), 6},
      {"\x1b[1;6S", false, kKey, Ext(97), 6},
      {"\x1b[1;7S", false, kKey, Ext(107), 6},
      {"\x1bO2Q", false, kKey, Ext(85), 4},
      {"\x1b[15;2~", false, kKey, Ext(88), 7},
      {"\x1b[21;5~", false, kKey, Ext(103), 7},
      {"\x1b[21;3~", false, kKey, Ext(113), 7},
      {"\x1b[23;2~", false, kKey, Ext(135), 7},
      {"\x1b[24;2~", false, kKey, Ext(136), 7},
      {"\x1b[23;5~", false, kKey, Ext(137), 7},
      {"\x1b[24;5~", false, kKey, Ext(138), 7},
      {"\x1b[23;3~", false, kKey, Ext(139), 7},
      {"\x1b[24;8~", false, kKey, Ext(140), 7},
      // Shaped like a cursor position report for row 1; taken as modified F3.
      {"\x1b[1;5R", false, kKey, Ext(96), 6},
      // Modifier digits outside 2-8 (Meta, Super) name no key here.
      {"\x1b[1;9A", false, kPress, "", 6},
      {"\x1b[1;1A", false, kPress, "", 6},
  });
}

TEST(KeyDecoderTest, RxvtSuffixForms) {
  ExpectCases({
      {"\x1b[2$", false, kKey, Ext(82), 4},
      {"\x1b[7$", false, kKey, Ext(71), 4},
      {"\x1b[23$", false, kKey, Ext(135), 5},
      {"\x1b[2^", false, kKey, Ext(146), 4},
      {"\x1b[3^", false, kKey, Ext(147), 4},
      {"\x1b[7^", false, kKey, Ext(119), 4},
      {"\x1b[8^", false, kKey, Ext(117), 4},
      {"\x1b[11^", false, kKey, Ext(94), 5},
      {"\x1b[24^", false, kKey, Ext(138), 5},
      {"\x1b[3@", false, kKey, Ext(147), 4},
      {"\x1b[a", false, kKey, Ext(72), 3},
      {"\x1b[d", false, kKey, Ext(75), 3},
      {"\x1bOa", false, kKey, Ext(141), 3},
      {"\x1bOb", false, kKey, Ext(145), 3},
      {"\x1bOc", false, kKey, Ext(116), 3},
      {"\x1bOd", false, kKey, Ext(115), 3},
      // ESC before a sequence is Alt with its key; Alt wins over the rest.
      {"\x1b\x1b[A", false, kKey, Ext(152), 4},
      {"\x1b\x1bOD", false, kKey, Ext(155), 4},
      {"\x1b\x1b[11~", false, kKey, Ext(104), 6},
      {"\x1b\x1b[24~", false, kKey, Ext(140), 6},
      {"\x1b\x1b[1;5C", false, kKey, Ext(157), 7},
      {"\x1b\x1b[3$", false, kKey, Ext(163), 5},
      {"\x1b\x1b[", false, kPartial, "", 0},
      {"\x1b\x1b[1;", true, kDropped, "", 5},
      {"\x1b\x1b[25~", false, kPress, "", 6},
      {"\x1b\x1bOM", false, kPress, "", 4},
      // A '$' after more than digits is an intermediate byte as usual.
      {"\x1b[?1;2$y", false, kDropped, "", 8},
  });
}

TEST(KeyDecoderTest, ApplicationKeypadGivesOrdinaryKeys) {
  ExpectCases({
      {"\x1bOM", false, kKey, "\r", 3},
      {"\x1bOp", false, kKey, "0", 3},
      {"\x1bOy", false, kKey, "9", 3},
      {"\x1bOk", false, kKey, "+", 3},
      {"\x1bOX", false, kKey, "=", 3},
  });
}

// Every sequence is consumed whole; one that has the shape of a key is a press
// without a key string, every other one is something the terminal sent on its own.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  ExpectCases({
      // Keys the program has no key string for: xterm's F13 and F20, a VT220
      // number nobody uses, keypad 5 (CSI E, CSI G), SS3 finals, xterm's
      // modifyOtherKeys and the CSI u keyboard protocols.
      {"\x1b[25~", false, kPress, "", 5},
      {"\x1b[34~x", false, kPress, "", 5},
      {"\x1b[9~", false, kPress, "", 4},
      {"\x1b[E", false, kPress, "", 3},
      {"\x1b[G", false, kPress, "", 3},
      {"\x1b[1;5E", false, kPress, "", 6},
      {"\x1bOz", false, kPress, "", 3},
      {"\x1bO2z", false, kPress, "", 4},
      {"\x1b[27;5;9~", false, kPress, "", 9},
      {"\x1b[97;5u", false, kPress, "", 7},
      {"\x1b[97:65;2u", false, kPress, "", 10},
      {"\x1b[[F", false, kPress, "", 4},
      {"\x1b[9$", false, kPress, "", 4},
      // Focus events.
      {"\x1b[I", false, kDropped, "", 3},
      {"\x1b[O", false, kDropped, "", 3},
      // Answers to questions the program never asks.
      {"\x1b[0n", false, kDropped, "", 4},
      {"\x1b[?62;22c", false, kDropped, "", 9},
      {"\x1b[>41;380;0c", false, kDropped, "", 12},
      {"\x1b[8;25;80t", false, kDropped, "", 10},
      {"\x1b[?1u", false, kDropped, "", 5},
      // Mouse reports: X10 with three raw bytes, SGR, urxvt.
      {"\x1b[M !!a", false, kDropped, "", 6},
      {"\x1b[M\x7f\xff\xff", false, kDropped, "", 6},
      {"\x1b[M !", false, kPartial, "", 0},
      {"\x1b[<0;12;5M", false, kDropped, "", 10},
      {"\x1b[<0;12;5m", false, kDropped, "", 10},
      {"\x1b[32;12;5M", false, kDropped, "", 10},
      // Bracketed paste markers; the text between them is typing.
      {"\x1b[200~abc", false, kDropped, "", 6},
      {"\x1b[201~", false, kDropped, "", 6},
      // Cursor position reports other than row 1 with column 2-8.
      {"\x1b[12;40R", false, kDropped, "", 8},
      {"\x1b[1;1R", false, kDropped, "", 6},
      // Control strings up to BEL or ST.
      {"\x1b]0;title\x07"
       "a",
       false, kDropped, "", 10},
      {"\x1b]11;rgb:0000/0000/0000\x1b\\a", false, kDropped, "", 25},
      {"\x1b]0;caf\xc3\xa9\x07", false, kDropped, "", 10},
      {"\x1bP1$r0m\x1b\\", false, kDropped, "", 9},
      {"\x1b_Gi=1;OK\x1b\\", false, kDropped, "", 11},
      {"\x1b^pm\x07", false, kDropped, "", 5},
      {"\x1bXsos\x1b\\", false, kDropped, "", 7},
      {"\x1b]0;title", false, kPartial, "", 0},
      {"\x1b]0;title\x1b", false, kPartial, "", 0},
      {"\x1b]0;title", true, kDropped, "", 9},
      // A new ESC breaks off a string; it begins the next key.
      {"\x1b]0;ti\x1b[A", false, kDropped, "", 6},
  });
}

TEST(KeyDecoderTest, UnfinishedSequences) {
  ExpectCases({
      {"\x1b[1;", false, kPartial, "", 0},
      {"\x1b[1;5", false, kPartial, "", 0},
      {"\x1b[15;", false, kPartial, "", 0},
      {"\x1bO5", false, kPartial, "", 0},
      // Timed out in the middle: the fragment goes, it is no Esc.
      {"\x1b[1;", true, kDropped, "", 4},
      {"\x1b[1;5", true, kDropped, "", 5},
      {"\x1bO5", true, kDropped, "", 3},
      // Broken by a byte that cannot go on with it: the fragment goes, the byte stays.
      {"\x1b[1;5\x01", false, kDropped, "", 5},
      {"\x1b[1;5\x1b[A", false, kDropped, "", 5},
      {"\x1b[1;5\xc3\xa9", false, kDropped, "", 5},
      {"\x1b[1$5~", false, kKey, Ext(71), 4},
      {"\x1bO5\x01", false, kDropped, "", 3},
  });
}

// A CSI runs to its final byte, whatever order its parameter and intermediate
// bytes come in: none of its tail may be typed.
TEST(KeyDecoderTest, AControlSequenceEndsOnlyAtItsFinalByte) {
  ExpectCases({
      {"\x1b[1 A", false, kDropped, "", 5},
      {"\x1b[1 5~", false, kDropped, "", 6},
      {"\x1b[ 1;2q", false, kDropped, "", 7},
      {"\x1b[1!2\"3p", false, kDropped, "", 8},
      {"\x1b[1 5", false, kPartial, "", 0},
      {"\x1b[1 5", true, kDropped, "", 5},
      {"\x1b[1 5\x1b[A", false, kDropped, "", 5},
      {"\x1b\x1b[1 5~", false, kKey, "\x1b", 1},
  });
}

// A string that never got its terminator is given up once its time is up; an
// ESC at its end was no ST after all but the Esc key, and stays to be decoded.
TEST(KeyDecoderTest, AnEscAfterAnUnterminatedStringStillCounts) {
  ExpectCases({
      {"\x1b]0;title\x1b", true, kDropped, "", 9},
      {"\x1bP1$r\x1b", true, kDropped, "", 5},
      {"\x1b_G\x1b", true, kDropped, "", 3},
      {"\x1b]0;title", true, kDropped, "", 9},
  });
}

TEST(KeyDecoderTest, Utf8CharactersMapToCodePage437) {
  ExpectCases({
      {"\xc3\xa9", false, kKey, "\x82", 2},              // é
      {"\xe2\x96\x91", false, kKey, "\xb0", 3},          // ░
      {"\xe2\x98\xba", false, kKey, "\x01", 3},          // ☺
      {"\xe2\x96\x88x", false, kKey, "\xdb", 3},         // █
      {"\xc2\xa0", false, kKey, "\xff", 2},              // no-break space
      {"\xce\xb1", false, kKey, "\xe0", 2},              // α
      {"\xe2\x82\xac", false, kPress, "", 3, true},      // € has no form
      {"\xf0\x9f\x98\x80", false, kPress, "", 4, true},  // 😀
      {"\xc2\x9b", false, kDropped, "", 2},              // C1 CSI encoded: no typed character
      {"\xc3", false, kPartial, "", 0},
      {"\xe2\x96", false, kPartial, "", 0},
      {"\xf0\x9f\x98", false, kPartial, "", 0},
      {"\xe2\x96", true, kDropped, "", 2},
      // Ill-formed: dropped up to the first byte that cannot go on, silently.
      {"\x9b[A", false, kDropped, "", 1},
      {"\x80", false, kDropped, "", 1},
      {"\xff", false, kDropped, "", 1},
      {"\xc0\xaf", false, kDropped, "", 1},          // overlong '/'
      {"\xe0\x80\xaf", false, kDropped, "", 1},      // overlong
      {"\xed\xa0\x80", false, kDropped, "", 1},      // surrogate
      {"\xf4\x90\x80\x80", false, kDropped, "", 1},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false, kDropped, "", 1},
      {"\xc3"
       "A",
       false, kDropped, "", 1},
      {"\xe2\x96"
       "A",
       false, kDropped, "", 2},
  });
}

TEST(KeyDecoderTest, EveryGlyphTypedGivesItsCode) {
  for (int code = 1; code < 256; ++code) {
    const std::string glyph = console::GlyphUtf8(static_cast<std::uint8_t>(code));
    const DecodeResult r = DecodeKey(glyph, false);
    EXPECT_EQ(Describe(r),
              Describe(kKey, std::string(1, static_cast<char>(code)), glyph.size(), false))
        << "code " << code << " glyph \"" << Escaped(glyph) << "\"";
  }
}

TEST(KeySequenceTableTest, RowsAreUniqueAndDecodeToTheirKeys) {
  for (const KeyDialect dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    std::set<std::string> seen;
    for (const KeySequence& row : KeySequences(dialect)) {
      EXPECT_TRUE(seen.insert(row.bytes).second) << "two rows for \"" << Escaped(row.bytes) << "\"";
      EXPECT_EQ(Describe(DecodeKey(row.bytes, false, dialect)),
                Describe(kKey, row.key, row.bytes.size(), false))
          << "row \"" << Escaped(row.bytes) << "\"";
      const std::string followed = row.bytes + "\x1b[A";
      EXPECT_EQ(Describe(DecodeKey(followed, true, dialect)),
                Describe(kKey, row.key, row.bytes.size(), false))
          << "row \"" << Escaped(row.bytes) << "\" with more input after it";
      if (row.bytes[1] == '[' || row.bytes[1] == 'O') {
        const std::string withAlt = "\x1b" + row.bytes;
        const DecodeResult alt = DecodeKey(withAlt, false, dialect);
        const std::string expected = row.altKey.empty()
                                         ? Describe(kPress, "", withAlt.size(), false)
                                         : Describe(kKey, row.altKey, withAlt.size(), false);
        EXPECT_EQ(Describe(alt), expected) << "row \"" << Escaped(row.bytes) << "\" after ESC";
      }
    }
  }
  EXPECT_NE(FindKeySequence("\x1b[A"), nullptr);
  EXPECT_EQ(FindKeySequence("\x1b[25~"), nullptr);
  EXPECT_NE(FindKeySequence("\x1b[25~", KeyDialect::kLinuxConsole), nullptr);
}

// A proper prefix of a key sequence is never decided early: it waits for its
// rest (the lone ESC with the short Esc wait, anything longer up to the long
// limit), and once timed out it is never Esc.
TEST(KeySequenceTableTest, EveryProperPrefixWaitsAndNeverTimesOutAsEsc) {
  for (const KeyDialect dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    for (const KeySequence& row : KeySequences(dialect)) {
      for (std::size_t n = 1; n < row.bytes.size(); ++n) {
        const std::string_view prefix = std::string_view(row.bytes).substr(0, n);
        const DecodeResult waiting = DecodeKey(prefix, false, dialect);
        EXPECT_EQ(Describe(waiting), Describe(n == 1 ? kEscWait : kPartial, "", 0, false))
            << "prefix \"" << Escaped(prefix) << "\" of \"" << Escaped(row.bytes) << "\"";
        if (n == 1) continue;
        const DecodeResult late = DecodeKey(prefix, true, dialect);
        EXPECT_NE(late.status, DecodeStatus::kPartial)
            << "prefix \"" << Escaped(prefix) << "\" timed out";
        EXPECT_EQ(late.consumed, n) << "prefix \"" << Escaped(prefix) << "\" timed out";
        EXPECT_FALSE(late.status == DecodeStatus::kKey && late.key == "\x1b")
            << "prefix \"" << Escaped(prefix) << "\" timed out as Esc";
        if (n > 2) {
          EXPECT_EQ(Describe(late), Describe(kDropped, "", n, false))
              << "prefix \"" << Escaped(prefix) << "\" timed out";
        }
      }
    }
  }
}

// Shift+F1 to Shift+F4 must reach the traps on every terminal; the VT220
// numbers from 25 on mean different Shift+F keys on the Linux console and in
// rxvt, and no key the PC has in xterm.
TEST(KeyDecoderTest, DialectsGiveTheShiftedFunctionKeys) {
  ExpectCases(
      {
          {"\x1b[25~", false, kKey, Ext(84), 5},
          {"\x1b[26~", false, kKey, Ext(85), 5},
          {"\x1b[28~", false, kKey, Ext(86), 5},
          {"\x1b[29~", false, kKey, Ext(87), 5},
          {"\x1b[31~", false, kKey, Ext(88), 5},
          {"\x1b[32~", false, kKey, Ext(89), 5},
          {"\x1b[33~", false, kKey, Ext(90), 5},
          {"\x1b[34~", false, kKey, Ext(91), 5},
          {"\x1b[23~", false, kKey, Ext(133), 5},
          {"\x1b[[A", false, kKey, Ext(59), 4},
          {"\x1b[35~", false, kPress, "", 5},
          {"\x1b[25^", false, kPress, "", 5},
      },
      KeyDialect::kLinuxConsole);
  ExpectCases(
      {
          // Shift+F1 and Shift+F2 send F11 and F12's 23 and 24.
          {"\x1b[23~", false, kKey, Ext(133), 5},
          {"\x1b[24~", false, kKey, Ext(134), 5},
          {"\x1b[25~", false, kKey, Ext(86), 5},
          {"\x1b[26~", false, kKey, Ext(87), 5},
          {"\x1b[28~", false, kKey, Ext(88), 5},
          {"\x1b[29~", false, kKey, Ext(89), 5},
          {"\x1b[31~", false, kKey, Ext(90), 5},
          {"\x1b[32~", false, kKey, Ext(91), 5},
          {"\x1b[33~", false, kKey, Ext(92), 5},
          {"\x1b[34~", false, kKey, Ext(93), 5},
          {"\x1b[23$", false, kKey, Ext(135), 5},
          {"\x1b[24$", false, kKey, Ext(136), 5},
          // With Ctrl as well: Ctrl wins; with Alt (ESC first): Alt wins.
          {"\x1b[25^", false, kKey, Ext(96), 5},
          {"\x1b[34^", false, kKey, Ext(103), 5},
          {"\x1b\x1b[25~", false, kKey, Ext(106), 6},
          {"\x1b\x1b[26~", false, kKey, Ext(107), 6},
      },
      KeyDialect::kRxvt);
  ExpectCases({
      {"\x1b[25~", false, kPress, "", 5},
      {"\x1b[29~", false, kPress, "", 5},
      {"\x1b[34~", false, kPress, "", 5},
      {"\x1b[25^", false, kPress, "", 5},
      {"\x1b[23$", false, kKey, Ext(135), 5},
  });
}

TEST(KeyDecoderTest, DialectFollowsTheTerminalType) {
  EXPECT_EQ(KeyDialectFor("linux"), KeyDialect::kLinuxConsole);
  EXPECT_EQ(KeyDialectFor("linux-16color"), KeyDialect::kLinuxConsole);
  EXPECT_EQ(KeyDialectFor("rxvt"), KeyDialect::kRxvt);
  EXPECT_EQ(KeyDialectFor("rxvt-unicode-256color"), KeyDialect::kRxvt);
  EXPECT_EQ(KeyDialectFor("xterm-256color"), KeyDialect::kXterm);
  EXPECT_EQ(KeyDialectFor("tmux-256color"), KeyDialect::kXterm);
  EXPECT_EQ(KeyDialectFor(""), KeyDialect::kXterm);
}

// KeyInput: the timeouts in time. Results are described as by the table tests;
// "-" stands for nothing decided yet.
class KeyInputTest : public ::testing::Test {
 protected:
  using Clock = KeyInput::Clock;

  void Receive(std::string_view bytes, int atMs) { input_.Receive(bytes, At(atMs)); }

  // Everything decided at `nowMs`, in order, then "-" if something still waits.
  std::vector<std::string> Decided(int nowMs) {
    std::vector<std::string> out;
    while (const std::optional<DecodeResult> r = input_.Next(At(nowMs)))
      out.push_back(Describe(*r));
    if (input_.Deadline()) out.emplace_back("-");
    return out;
  }

  std::optional<int> DeadlineMs() const {
    const auto deadline = input_.Deadline();
    if (!deadline) return std::nullopt;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - start_).count());
  }

  static std::string KeyOf(std::string_view key, std::size_t consumed) {
    return Describe(kKey, key, consumed, false);
  }

  Clock::time_point At(int ms) const { return start_ + std::chrono::milliseconds(ms); }

  KeyInput input_;
  Clock::time_point start_ = Clock::now();
};

using Results = std::vector<std::string>;

TEST_F(KeyInputTest, LoneEscIsDecidedByTheSilenceAfterIt) {
  EXPECT_EQ(Decided(0), Results{});
  EXPECT_EQ(DeadlineMs(), std::nullopt);
  Receive("a\x1b", 0);
  EXPECT_EQ(Decided(0), (Results{KeyOf("a", 1), "-"}));
  EXPECT_EQ(DeadlineMs(), 30);
  EXPECT_EQ(Decided(29), Results{"-"});
  EXPECT_EQ(Decided(30), Results{KeyOf("\x1b", 1)});
  EXPECT_EQ(DeadlineMs(), std::nullopt);

  // Read late (the program was busy): the Esc's silence counts from its read.
  Receive("\x1b", 500);
  EXPECT_EQ(Decided(520), Results{"-"});
  EXPECT_EQ(Decided(530), Results{KeyOf("\x1b", 1)});
}

// An arrow whose ESC was read before the program went busy, with its rest read
// only afterwards: decoded after reading, it is the arrow, not Esc.
TEST_F(KeyInputTest, BytesReadBeforeDecodingCompleteTheSequence) {
  Receive("\x1b", 0);
  Receive("[A", 100);
  EXPECT_EQ(Decided(100), Results{KeyOf(Ext(72), 3)});
}

TEST_F(KeyInputTest, ALongerPartialWaitsForItsRest) {
  Receive("\x1b[1", 0);
  EXPECT_EQ(DeadlineMs(), 1000);
  EXPECT_EQ(Decided(300), Results{"-"});
  Receive("5~", 300);
  EXPECT_EQ(Decided(300), Results{KeyOf(Ext(63), 5)});

  // Split UTF-8, and a split after ESC [ and ESC O.
  Receive("\xe2\x96", 1000);
  EXPECT_EQ(Decided(1500), Results{"-"});
  Receive("\x91", 1500);
  Receive("\x1b[", 1500);
  EXPECT_EQ(Decided(1800), (Results{KeyOf("\xb0", 3), "-"}));
  Receive("B\x1bO", 1800);
  EXPECT_EQ(Decided(2100), (Results{KeyOf(Ext(80), 3), "-"}));
  Receive("C", 2100);
  EXPECT_EQ(Decided(2100), Results{KeyOf(Ext(77), 3)});
}

// Every new byte restarts the silence; after a second of it the fragment is
// dropped, with no press and no Esc, and what comes later are keys of their own.
TEST_F(KeyInputTest, AFragmentIsDroppedAfterTheSafetyLimit) {
  Receive("\x1b[1", 0);
  Receive(";", 900);
  EXPECT_EQ(DeadlineMs(), 1900);
  EXPECT_EQ(Decided(1899), Results{"-"});
  EXPECT_EQ(Decided(1900), Results{Describe(kDropped, "", 4, false)});
  Receive("5~", 2000);
  EXPECT_EQ(Decided(2000), (Results{KeyOf("5", 1), KeyOf("~", 1)}));
}

// ESC with a string introducer is Alt with that key after the short wait, so
// the keys typed after it are not swallowed into a control string.
TEST_F(KeyInputTest, EscWithAStringIntroducerTakesTheShortWait) {
  Receive("\x1bP", 0);
  EXPECT_EQ(DeadlineMs(), 30);
  EXPECT_EQ(Decided(30), Results{KeyOf(Ext(25), 2)});
  Receive("hi", 100);
  EXPECT_EQ(Decided(100), (Results{KeyOf("h", 1), KeyOf("i", 1)}));
  // Within one read it is the string it begins.
  Receive("\x1b]0;t\x07x", 200);
  EXPECT_EQ(Decided(200), (Results{Describe(kDropped, "", 6, false), KeyOf("x", 1)}));
}

TEST_F(KeyInputTest, AnEscAfterAnUnterminatedStringIsEscOnceItsTimeIsUp) {
  Receive("\x1b]0;title", 0);
  Receive("\x1b", 100);
  EXPECT_EQ(Decided(1099), Results{"-"});
  EXPECT_EQ(Decided(1100), (Results{Describe(kDropped, "", 9, false), KeyOf("\x1b", 1)}));
}

// The escape delay is the input's own: a long one (ESCDELAY over a slow link)
// lets the rest of a cursor key come late and still be that key.
TEST_F(KeyInputTest, TheEscapeDelayDecidesALoneEsc) {
  KeyInput slow(KeyDialect::kXterm, std::chrono::milliseconds(500));
  slow.Receive("\x1b", At(0));
  EXPECT_FALSE(slow.Next(At(299)).has_value());
  slow.Receive("[A", At(300));
  std::optional<DecodeResult> r = slow.Next(At(300));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(Describe(*r), KeyOf(Ext(72), 3));

  slow.Receive("\x1b", At(1000));
  EXPECT_EQ(slow.Deadline(), At(1500));
  EXPECT_FALSE(slow.Next(At(1499)).has_value());
  r = slow.Next(At(1500));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(Describe(*r), KeyOf("\x1b", 1));
}

TEST_F(KeyInputTest, TheDialectIsUsed) {
  KeyInput linuxConsole(KeyDialect::kLinuxConsole);
  linuxConsole.Receive("\x1b[25~", At(0));
  const std::optional<DecodeResult> r = linuxConsole.Next(At(0));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(Describe(*r), KeyOf(Ext(84), 5));
}

TEST(KeySequenceTableTest, AltWithLettersGivesThePcScanCodes) {
  const std::string_view letters = "qwertyuiopasdfghjklzxcvbnm";
  const int codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char lower = letters[i];
    const char upper = static_cast<char>(lower - 'a' + 'A');
    EXPECT_EQ(Escaped(AltKeyOf(lower)), Escaped(Ext(codes[i]))) << "Alt+" << lower;
    EXPECT_EQ(Escaped(AltKeyOf(upper)), Escaped(Ext(codes[i]))) << "Alt+" << upper;
  }
  EXPECT_EQ(AltKeyOf('-'), "");
  EXPECT_EQ(AltKeyOf('\0'), "");
}

}  // namespace
}  // namespace glyphsmith::terminal
