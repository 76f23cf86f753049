#include "terminal/paste_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/paste_keys.h"
#include "terminal/key_decoder.h"

namespace glyphsmith::terminal {
namespace {

using namespace std::string_view_literals;

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
  }
  return out;
}

TEST(ScanPasteTest, TextLineEndsAndWhatIsDropped) {
  struct Case {
    std::string_view bytes;
    std::size_t room;
    bool afterCr;
    std::string_view text;
    std::size_t consumed;
    bool ended;
    bool afterCrAfter;
  };
  const Case cases[] = {
      {"abc\x1b[201~x", 64, false, "abc", 9, true, false},
      // Every line end is one 13; a CR at the end is carried, so a split CR LF is one.
      {"a\r\nb\rc\nd", 64, false, "a\rb\rc\rd", 8, false, false},
      {"a\r", 64, false, "a\r", 2, false, true},
      {"\nb", 64, true, "b", 2, false, false},
      {"\r\r\n\n", 64, false, "\r\r\r", 4, false, false},
      // Control codes, and DEL.
      {"\t\x07x\x7f\x03", 64, false, "x", 5, false, false},
      // UTF-8 to code page 437; no form, or a glyph the console would act on as
      // a control (U+266A is 13, U+25CB 9), gives nothing; U+263A is 1, a glyph.
      {"\xc3\xa9\xe2\x96\x91", 64, false, "\x82\xb0", 5, false, false},
      {"\xe2\x82\xac!", 64, false, "!", 4, false, false},
      {"\xe2\x99\xaa\xe2\x97\x8b\xe2\x98\xba", 64, false, "\x01", 9, false, false},
      {"\xc2\x9bx\xff", 64, false, "x", 4, false, false},
      // Escape sequences of every kind, a nested start marker, Alt forms.
      {"\x1b[31mred\x1b[0m", 64, false, "red", 12, false, false},
      {"\x1b]0;t\x07x\x1bP1$r\x1b\\y", 64, false, "xy", 15, false, false},
      {"\x1b[200~a", 64, false, "a", 7, false, false},
      {"\x1bxy\x1b(Bz", 64, false, "yz", 7, false, false},
      // A lone ESC before the end marker is dropped; the paste still ends.
      {"ab\x1b\x1b[201~", 64, false, "ab", 9, true, false},
      // The bytes end inside something: it waits, unconsumed.
      {"a\x1b", 64, false, "a", 1, false, false},
      {"a\x1b[20", 64, false, "a", 1, false, false},
      {"a\xe2\x96", 64, false, "a", 1, false, false},
      {"a\x1b(", 64, false, "a", 1, false, false},
      // The room ends the step; the end marker waits for the next one.
      {"abcdef", 4, false, "abcd", 4, false, false},
      {"abcd\x1b[201~", 4, false, "abcd", 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes \"" + Escaped(c.bytes) + "\"");
    bool afterCr = c.afterCr;
    const PasteStep step = ScanPaste(c.bytes, c.room, afterCr);
    EXPECT_EQ(Escaped(step.text), Escaped(c.text));
    EXPECT_EQ(step.consumed, c.consumed);
    EXPECT_EQ(step.ended, c.ended);
    EXPECT_EQ(afterCr, c.afterCrAfter);
  }
}

// What KeyInput gives for a stream read in pieces, each decoded as soon as it
// is read, as the terminal does; time stands still, so nothing is decided by
// a timeout. Paste keys show as B: or C: and their text, others escaped.
std::vector<std::string> KeysOf(const std::vector<std::string_view>& reads) {
  KeyInput input;
  const auto at = KeyInput::Clock::now();
  std::vector<std::string> keys;
  for (const std::string_view read : reads) {
    input.Receive(read, at);
    while (const std::optional<DecodeResult> r = input.Next(at)) {
      if (r->status != DecodeStatus::kKey) continue;
      if (console::IsPaste(r->key)) {
        keys.push_back((console::PasteBegins(r->key) ? "B:" : "C:") +
                       Escaped(console::PasteText(r->key)));
      } else {
        keys.push_back(Escaped(r->key));
      }
    }
  }
  return keys;
}

using Keys = std::vector<std::string>;

TEST(KeyInputPasteTest, APasteIsTextNeverKeys) {
  // Lines, and an Esc and a command letter in the text: none of them is a key.
  EXPECT_EQ(KeysOf({"\x1b[200~line one\r\nline two\rthree\nq\x1b\x1b[201~x"}),
            (Keys{"B:line one\\x0dline two\\x0dthree\\x0dq", "x"}));
  // A paste ending in a lone ESC still ends, and nothing after it is Esc.
  EXPECT_EQ(KeysOf({"\x1b[200~abc\x1b", "\x1b[201~", "y"}), (Keys{"B:abc", "y"}));
  // One with nothing to type gives no key at all.
  EXPECT_EQ(KeysOf({"\x1b[200~\x1b\x03\x1b[201~z"}), (Keys{"z"}));
  // Keys before and after are keys again.
  EXPECT_EQ(KeysOf({"\x1b[A\x1b[200~a\x1b[201~\x1b[B"}), (Keys{"\\x00H", "B:a", "\\x00P"}));
}

// However the terminal's reads cut the stream, the paste's text and the keys
// after it come out the same, and only the first paste key says it begins.
TEST(KeyInputPasteTest, ASplitAnywhereGivesTheSameText) {
  const std::string_view stream =
      "\x1b[200~ab\r\ncd\xc3\xa9\x1b[1mef\x1b]0;t\x07g\r\x1b\x1b[201~\x1b[C";
  const Keys whole = KeysOf({stream});
  ASSERT_EQ(whole, (Keys{"B:ab\\x0dcd\\x82efg\\x0d", "\\x00M"}));
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const Keys keys = KeysOf({stream.substr(0, cut), stream.substr(cut)});
    ASSERT_FALSE(keys.empty());
    std::string text;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      EXPECT_EQ(keys[i].substr(0, 2), i == 0 ? "B:" : "C:");
      text += keys[i].substr(2);
    }
    EXPECT_EQ("B:" + text, whole[0]);
    EXPECT_EQ(keys.back(), whole[1]);
  }
  // Byte by byte, the hardest cut of all.
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < stream.size(); ++i)
    bytes.push_back(stream.substr(i, 1));
  const Keys single = KeysOf(bytes);
  std::string text;
  for (std::size_t i = 0; i + 1 < single.size(); ++i)
    text += single[i].substr(2);
  EXPECT_EQ("B:" + text, whole[0]);
  EXPECT_EQ(single.back(), whole[1]);
}

TEST(KeyInputPasteTest, ALongPasteComesInChunks) {
  std::string text;
  for (std::size_t i = 0; i < 100 * 1000; ++i)
    text += static_cast<char>('a' + i % 26);
  const std::string stream = "\x1b[200~" + text + "\x1b[201~";
  KeyInput input;
  const auto at = KeyInput::Clock::now();
  std::string joined;
  std::size_t keys = 0;
  for (std::size_t start = 0; start < stream.size(); start += 4096) {
    input.Receive(std::string_view(stream).substr(start, 4096), at);
    while (const std::optional<DecodeResult> r = input.Next(at)) {
      if (r->status != DecodeStatus::kKey) {
        ASSERT_FALSE(r->keyPress);  // the markers
        continue;
      }
      ASSERT_TRUE(console::IsPaste(r->key));
      EXPECT_EQ(console::PasteBegins(r->key), keys == 0) << "key " << keys;
      EXPECT_LE(console::PasteText(r->key).size(), console::kPasteChunk) << "key " << keys;
      joined += console::PasteText(r->key);
      ++keys;
    }
  }
  EXPECT_EQ(joined.size(), text.size());
  EXPECT_TRUE(joined == text);
  EXPECT_GE(keys, (text.size() + console::kPasteChunk - 1) / console::kPasteChunk);
  EXPECT_EQ(input.PendingBytes(), 0u);
}

// Inside a paste nothing is decided by time: its rest comes when it comes.
TEST(KeyInputPasteTest, APasteWaitsForItsRestWithoutATimeout) {
  KeyInput input;
  const auto start = KeyInput::Clock::now();
  input.Receive("\x1b[200~ab\x1b", start);
  const std::optional<DecodeResult> first = input.Next(start);
  ASSERT_TRUE(first.has_value());  // the marker
  const std::optional<DecodeResult> text = input.Next(start);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(console::PasteText(text->key), "ab");
  EXPECT_EQ(input.Deadline(), std::nullopt);
  const auto muchLater = start + std::chrono::hours(1);
  EXPECT_FALSE(input.Next(muchLater).has_value());
  input.Receive("[201~\x1b", muchLater);
  const std::optional<DecodeResult> end = input.Next(muchLater);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, DecodeStatus::kDropped);
  EXPECT_FALSE(end->keyPress);
  // After the paste, a lone ESC is the Esc key's again, on the usual delay.
  EXPECT_EQ(input.Deadline(), muchLater + kLocalEscDelay);
}

}  // namespace
}  // namespace glyphsmith::terminal
