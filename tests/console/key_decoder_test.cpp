/*
 * Checks DecodeKey, which looks at the front of the terminal's input and says whether it is a key,
 * something to drop or the start of something longer, and how many bytes to take. Many tests are
 * tables of inputs and wanted results, run by ExpectCases, which compares both sides as text so
 * that a failure is readable. Others walk the key sequence and code page tables, so that a new row
 * there is checked without a case here. The timedOut flag tells the decoder to stop waiting for
 * more bytes and settle what it has.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/key_sequences.h"

namespace glyphsmith::console {
namespace {

using namespace std::string_view_literals;

constexpr auto kKey = DecodeStatus::kKey;
constexpr auto kDropped = DecodeStatus::kDropped;
constexpr auto kPartial = DecodeStatus::kPartial;

// Bytes as C escapes, so a failing input or key string is readable.
std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // A plain char may be signed; 0xc3 would then be negative, and so would the index b >> 4
    // below.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      out += "\\e";
    } else if (b >= 0x20 && b < 0x7f && b != '\\') {
      // A backslash is written as hex instead, so that it cannot be taken for the start of an
      // escape.
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
  }
  return out;
}

// Gives one line such as: key "a" consumed 1. An empty key and an unset beep are left out, yet two
// texts are equal only when all four parts are.
std::string Describe(DecodeStatus status, std::string_view key, std::size_t consumed, bool beep) {
  std::string out;
  switch (status) {
    case kKey:
      out = "key";
      break;
    case kDropped:
      out = "dropped";
      break;
    case kPartial:
      out = "partial";
      break;
  }
  if (!key.empty()) out += " \"" + Escaped(key) + "\"";
  out += " consumed " + std::to_string(consumed);
  if (beep) out += " with beep";
  return out;
}

std::string Describe(const DecodeResult& r) {
  return Describe(r.status, r.key, r.consumed, r.beep);
}

std::string Ext(int scanCode) {
  return ExtendedKey(static_cast<std::uint8_t>(scanCode));
}

// One input and the result wanted for it. As bytes is a string_view, an input containing a 0 needs
// the sv suffix; a bare literal would end at the 0.
struct Case {
  std::string_view bytes;
  bool timedOut;
  DecodeStatus status;
  std::string key;
  // A partial result takes 0 bytes, so that the same bytes can be tried again with more after
  // them.
  std::size_t consumed;
  bool beep = false;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(DecodeKey(c.bytes, c.timedOut)),
              Describe(c.status, c.key, c.consumed, c.beep))
        << "input \"" << Escaped(c.bytes) << "\"" << (c.timedOut ? " timed out" : "");
  }
}

// These need no timeout, and only the first byte is taken: "ab" gives "a" and consumes 1, which
// leaves the b for the next call.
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
      {"\0a"sv, false, kDropped, "", 1},
  });
}

// A lone ESC may be the start of a sequence, so only the timeout makes it a key. After ESC ESC a
// third byte can settle it sooner: neither 'a' nor another ESC goes on with Alt and a sequence, so
// the first ESC is given out at once and the rest stays.
TEST(KeyDecoderTest, LoneEscIsEscOnlyAfterTheTimeout) {
  ExpectCases({
      {"\x1b", false, kPartial, "", 0},
      {"\x1b", true, kKey, "\x1b", 1},
      // ESC ESC: the first is Esc unless a CSI or SS3 sequence follows.
      {"\x1b\x1b", false, kPartial, "", 0},
      {"\x1b\x1b", true, kKey, "\x1b", 1},
      {"\x1b\x1b"
       "a",
       false, kKey, "\x1b", 1},
      {"\x1b\x1b\x1b", false, kKey, "\x1b", 1},
  });
}

// Both cases of a letter give one scan code: a and A are 30. O, P and X also introduce longer
// sequences, but with the time up they count as letters, 24, 25 and 45. A pair without a key is
// dropped whole, as giving out its ESC would act as a press of Esc. With é behind it that is 3
// bytes; 0xff cannot begin a character, so there only the ESC goes.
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
      // Alt with a key the PC gives no Alt form: the pair goes, never an Esc.
      {"\x1b!", false, kDropped, "", 2},
      {"\x1b ", false, kDropped, "", 2},
      {"\x1b\x7f", false, kDropped, "", 2},
      {"\x1b\x01", false, kDropped, "", 2},
      {"\x1b\xc3\xa9", false, kDropped, "", 3},
      {"\x1b\xc3", false, kPartial, "", 0},
      {"\x1b\xc3", true, kDropped, "", 2},
      {"\x1b\xff"
       "a",
       false, kDropped, "", 1},
      // A sequence introducer with nothing after it, once the time is up.
      {"\x1bO", true, kKey, Ext(24), 2},
      {"\x1bP", true, kKey, Ext(25), 2},
      {"\x1bX", true, kKey, Ext(45), 2},
      {"\x1b[", true, kDropped, "", 2},
      {"\x1b]", true, kDropped, "", 2},
      // ... or with a byte after it that cannot go on with the sequence.
      {"\x1bO\x01", false, kKey, Ext(24), 2},
      {"\x1b[\r", false, kDropped, "", 2},
  });
}

// One key arrives in several forms: Home is ESC [ H, ESC O H, ESC [ 1 ~ or ESC [ 7 ~, and gives 71
// from each. The last byte completes a sequence, so what follows is left alone: ESC [ A takes 3
// bytes and the ESC [ B after it waits for the next call.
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

// F1 gives 59 from ESC O P, ESC [ 11 ~ and ESC [ [ A alike. The numbers have gaps, so no single
// offset maps them: 15 is F5 (63) but 17 is F6 (64), and F11 jumps to 133. In the Linux form the
// second [ must not end the sequence, although [ is otherwise a valid final byte.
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

// The digit is 1 plus Shift 1, Alt 2 and Ctrl 4, so 6 is Ctrl+Shift. A PC key code carries one
// modifier, and the strongest present is used: cursor up gives 141 for 6 as for 5, and 152 for 7,
// which has Alt in it. Shift leaves cursor up at its plain 72, while F1 has a code for each: 84,
// 94 and 104.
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
      {"\x1b[1;9A", false, kDropped, "", 6},
      {"\x1b[1;1A", false, kDropped, "", 6},
  });
}

// Here the last byte carries the modifier: $ is Shift, ^ is Ctrl and @ is both. For cursor keys a
// small letter does, ESC [ a being Shift (72, as plain) and ESC O a Ctrl (141). An ESC in front
// counts as consumed, so ESC ESC [ 24 ~ takes 6 bytes and gives 140; where no Alt form exists it
// is dropped with the sequence.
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
      {"\x1b\x1b[25~", false, kDropped, "", 6},
      {"\x1b\x1bOM", false, kDropped, "", 4},
      // A '$' after more than digits is an intermediate byte as usual.
      {"\x1b[?1;2$y", false, kDropped, "", 8},
  });
}

// Keys with an ordinary character give that character, not an extended key. For the digits the low
// four bits of the letter are the value: p is 0x70 for 0 and y is 0x79 for 9.
TEST(KeyDecoderTest, ApplicationKeypadGivesOrdinaryKeys) {
  ExpectCases({
      {"\x1bOM", false, kKey, "\r", 3},
      {"\x1bOp", false, kKey, "0", 3},
      {"\x1bOy", false, kKey, "9", 3},
      {"\x1bOk", false, kKey, "+", 3},
      {"\x1bOX", false, kKey, "=", 3},
  });
}

// A sequence without a key must go in one piece, or its tail would come out as typing. ESC [ M is
// special: three raw bytes follow the final byte, making 6, and with only two of them there it
// still waits. A control string that ends in ESC waits as well, since that ESC may begin its
// terminator; if another byte than the backslash follows, the string is dropped up to the ESC,
// which keeps the next key whole.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  ExpectCases({
      {"\x1b[25~", false, kDropped, "", 5},
      {"\x1b[34~x", false, kDropped, "", 5},
      {"\x1b[9~", false, kDropped, "", 4},
      {"\x1b[I", false, kDropped, "", 3},
      {"\x1b[O", false, kDropped, "", 3},
      {"\x1b[E", false, kDropped, "", 3},
      {"\x1bOz", false, kDropped, "", 3},
      {"\x1b[27;5;9~", false, kDropped, "", 9},
      {"\x1b[97;5u", false, kDropped, "", 7},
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

// A timeout drops the whole fragment, while a byte that does not fit drops only what stands before
// it: ESC [ 1 ; 5 and then 0x01 takes 5 of the 6 bytes. ESC [ 1 $ is already complete as
// Shift+Home, so its 5~ is left as typing. A blank there is an intermediate byte, after which no
// digit may come, so those 4 bytes go.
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
      {"\x1b[1 5~", false, kDropped, "", 4},
      {"\x1bO5\x01", false, kDropped, "", 3},
  });
}

// The beep marks a valid character that the code page lacks, such as the euro sign; broken bytes
// and C1 controls go silently. In E0 80 AF the 80 is below the A0 that must at least follow E0, so
// 1 byte goes. In E2 96 A the first two fit together, so 2 go and the A stays.
TEST(KeyDecoderTest, Utf8CharactersMapToCodePage437) {
  ExpectCases({
      {"\xc3\xa9", false, kKey, "\x82", 2},                // é
      {"\xe2\x96\x91", false, kKey, "\xb0", 3},            // ░
      {"\xe2\x98\xba", false, kKey, "\x01", 3},            // ☺
      {"\xe2\x96\x88x", false, kKey, "\xdb", 3},           // █
      {"\xc2\xa0", false, kKey, "\xff", 2},                // no-break space
      {"\xce\xb1", false, kKey, "\xe0", 2},                // α
      {"\xe2\x82\xac", false, kDropped, "", 3, true},      // € has no form
      {"\xf0\x9f\x98\x80", false, kDropped, "", 4, true},  // 😀
      {"\xc2\x9b", false, kDropped, "", 2},                // C1 CSI encoded: no typed character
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

// Code 127 is typed as the three bytes of U+2302 and gives 0x7f, whereas the raw byte 0x7f is
// Backspace. Code 0 is left out because its glyph is a blank, which decodes to 32.
TEST(KeyDecoderTest, EveryGlyphTypedGivesItsCode) {
  for (int code = 1; code < 256; ++code) {
    const std::string glyph = GlyphUtf8(static_cast<std::uint8_t>(code));
    const DecodeResult r = DecodeKey(glyph, false);
    EXPECT_EQ(Describe(r),
              Describe(kKey, std::string(1, static_cast<char>(code)), glyph.size(), false))
        << "code " << code << " glyph \"" << Escaped(glyph) << "\"";
  }
}

TEST(KeySequenceTableTest, RowsAreUniqueAndDecodeToTheirKeys) {
  std::set<std::string> seen;
  for (const KeySequence& row : KeySequences()) {
    EXPECT_TRUE(seen.insert(row.bytes).second) << "two rows for \"" << Escaped(row.bytes) << "\"";
    EXPECT_EQ(Describe(DecodeKey(row.bytes, false)),
              Describe(kKey, row.key, row.bytes.size(), false))
        << "row \"" << Escaped(row.bytes) << "\"";
    // A complete row must win over both the input behind it and the timeout, so the result stays
    // the same.
    const std::string followed = row.bytes + "\x1b[A";
    EXPECT_EQ(Describe(DecodeKey(followed, true)), Describe(kKey, row.key, row.bytes.size(), false))
        << "row \"" << Escaped(row.bytes) << "\" with more input after it";
    // Only before [ or O does an extra ESC mean Alt; before other bytes it is a key of its own, as
    // ESC ESC a shows above.
    if (row.bytes[1] == '[' || row.bytes[1] == 'O') {
      const std::string withAlt = "\x1b" + row.bytes;
      const DecodeResult alt = DecodeKey(withAlt, false);
      const std::string expected = row.altKey.empty()
                                       ? Describe(kDropped, "", withAlt.size(), false)
                                       : Describe(kKey, row.altKey, withAlt.size(), false);
      EXPECT_EQ(Describe(alt), expected) << "row \"" << Escaped(row.bytes) << "\" after ESC";
    }
  }
  EXPECT_NE(FindKeySequence("\x1b[A"), nullptr);
  EXPECT_EQ(FindKeySequence("\x1b[25~"), nullptr);
}

// Input may be split at any byte, so a proper prefix has to wait and consume nothing. It follows
// that no row may be the beginning of another: the shorter would be taken at once and the longer
// never reached.
TEST(KeySequenceTableTest, EveryProperPrefixWaitsAndNeverTimesOutAsEsc) {
  for (const KeySequence& row : KeySequences()) {
    for (std::size_t n = 1; n < row.bytes.size(); ++n) {
      const std::string_view prefix = std::string_view(row.bytes).substr(0, n);
      const DecodeResult waiting = DecodeKey(prefix, false);
      EXPECT_EQ(Describe(waiting), Describe(kPartial, "", 0, false))
          << "prefix \"" << Escaped(prefix) << "\" of \"" << Escaped(row.bytes) << "\"";
      // A single ESC does time out as Esc, so the late checks begin at two bytes.
      if (n == 1) continue;
      const DecodeResult late = DecodeKey(prefix, true);
      EXPECT_NE(late.status, kPartial) << "prefix \"" << Escaped(prefix) << "\" timed out";
      EXPECT_EQ(late.consumed, n) << "prefix \"" << Escaped(prefix) << "\" timed out";
      EXPECT_FALSE(late.status == kKey && late.key == "\x1b")
          << "prefix \"" << Escaped(prefix) << "\" timed out as Esc";
      // Two bytes may still be a key when late, as ESC O is Alt+O; a longer fragment must be
      // dropped.
      if (n > 2) {
        EXPECT_EQ(late.status, kDropped) << "prefix \"" << Escaped(prefix) << "\" timed out";
      }
    }
  }
}

// Scan codes follow the keyboard rows, not the alphabet: 16 to 25 for q to p, 30 to 38 for a to l
// and 44 to 50 for z to m. The letters stand in that order, so both lists must keep their 26
// entries in step.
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
  // An empty string, not an extended key, marks a character without an Alt form.
  EXPECT_EQ(AltKeyOf('-'), "");
  EXPECT_EQ(AltKeyOf('\0'), "");
}

}  // namespace
}  // namespace glyphsmith::console
