#include "art/picture_lines.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// Every line the reader gives for `file`, fed in pieces of `piece` bytes as a
// host file would feed it, with Finish only once the reader asks for more
// and nothing is left. Checks on the way that a read which gives no line
// leaves the destination alone, and that the end stays the end.
// With a `keep`, `lengths` gets the whole length of each line.
std::vector<std::string> ReadLines(std::string_view file, std::size_t piece,
                                   std::size_t keep = std::string::npos,
                                   std::vector<std::size_t>* lengths = nullptr) {
  PictureLineReader reader(keep);
  std::vector<std::string> lines;
  std::size_t fed = 0;
  bool finished = false;
  for (;;) {
    std::string line = "untouched";
    const LineStatus status = reader.Next(line);
    if (status == LineStatus::kLine) {
      lines.push_back(line);
      if (lengths != nullptr) lengths->push_back(reader.lineLength());
      continue;
    }
    EXPECT_EQ(line, "untouched");
    if (status == LineStatus::kEnd) break;
    if (finished) {
      ADD_FAILURE() << "asks for more after Finish";
      break;
    }
    if (fed < file.size()) {
      const std::size_t n = std::min(piece, file.size() - fed);
      reader.Append(file.substr(fed, n));
      fed += n;
    } else {
      reader.Finish();
      finished = true;
    }
  }
  std::string line = "untouched";
  EXPECT_EQ(reader.Next(line), LineStatus::kEnd);
  EXPECT_EQ(line, "untouched");
  return lines;
}

// A file of the saved shape around the given layers.
std::string SavedFile(const std::string& glyphs, const std::string& fore, const std::string& back) {
  return glyphs + "\r\n" + fore + "\r\n" + back + "\r\n";
}

struct Case {
  std::string what;
  std::string file;
  std::vector<std::string> lines;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (const std::size_t piece : {c.file.size() + 1, std::size_t{1}, std::size_t{7}}) {
      EXPECT_EQ(ReadLines(c.file, piece), c.lines) << c.what << ", fed " << piece << " at a time";
      // A reader that keeps two bytes a line gives the same lines, cut, with
      // their whole lengths.
      std::vector<std::size_t> lengths;
      const std::vector<std::string> cut = ReadLines(c.file, piece, 2, &lengths);
      ASSERT_EQ(cut.size(), c.lines.size()) << c.what;
      for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i], c.lines[i].substr(0, 2)) << c.what << ", line " << i;
        EXPECT_EQ(lengths[i], c.lines[i].size()) << c.what << ", line " << i;
      }
    }
  }
}

TEST(PictureLineReaderTest, LineRules) {
  const std::string longLine(100000, 'x');
  ExpectCases({
      {"zero bytes", "", {}},
      {"a last line without a line end", "abc", {"abc"}},
      {"carriage return and line feed", "ab\r\ncd\r\nef\r\n", {"ab", "cd", "ef"}},
      {"a line end alone is an empty line", "\r\n", {""}},
      {"lines ending in a line feed alone are one line", "ab\ncd\nef\n", {"ab\ncd\nef\n"}},
      {"a lone carriage return", "ab\rcd\r\rx", {"ab", "cd", "", "x"}},
      {"carriage return at the very end", "ab\r", {"ab"}},
      {"only one line feed belongs to a line end", "ab\r\n\ncd", {"ab", "\ncd"}},
      {"a line feed before a carriage return", "ab\n\rcd", {"ab\n", "cd"}},
      {"zeros are dropped", "\0a\0b\0\r\n\0\0c"s, {"ab", "c"}},
      {"zeros between carriage return and line feed", "ab\r\0\0\ncd"s, {"ab", "cd"}},
      {"zeros after a carriage return belong to its line end", "ab\r\0"s, {"ab"}},
      {"zeros before a byte after a carriage return", "ab\r\0c"s, {"ab", "c"}},
      {"a read that finds only zeros has found bytes", "\0\0"s, {""}},
      {"26 ends the file", "ab\x1a\r\ncd\r\n", {"ab"}},
      {"26 first",
       "\x1a"
       "ab",
       {}},
      {"26 after a line end",
       "ab\r\n\x1a"
       "cd",
       {"ab"}},
      {"26 between carriage return and line feed", "ab\r\x1a\ncd", {"ab"}},
      {"26 after a zero", "ab\r\n\0\x1a"s, {"ab", ""}},
      {"long lines stay whole", longLine + "\r\n" + longLine, {longLine, longLine}},
      {"more than three lines", "a\r\nb\r\nc\r\nd", {"a", "b", "c", "d"}},
  });
}

// Past the length of a saved picture a run of zeros is held as one zero, so
// what is held for a line is what it keeps; the line rules read as ever.
TEST(PictureLineReaderTest, RunsOfZerosPastTheSavedLength) {
  const std::string zeros(kPictureFileLength + 10, '\0');
  ExpectCases({
      {"zeros before the first line", zeros + "ab\r\ncd", {"ab", "cd"}},
      {"zeros within a line", "a" + zeros + "b" + zeros + "\r\nc", {"ab", "c"}},
      {"zeros between carriage return and line feed", "ab\r" + zeros + "\ncd", {"ab", "cd"}},
      {"zeros after a carriage return belong to its line end", "ab\r" + zeros, {"ab"}},
      {"zeros alone after a line end are an empty line", "ab\r\n" + zeros, {"ab", ""}},
      {"zeros before a 26", "ab\r\n" + zeros + "\x1a" + "cd", {"ab", ""}},
  });

  PictureLineReader reader;
  reader.Append(zeros + "abc");
  reader.AppendZeros(std::uint64_t{1} << 40);
  reader.Append("\0d"s);
  std::string line;
  EXPECT_EQ(reader.Next(line), LineStatus::kNeedMore);
  EXPECT_EQ(reader.keptOfLine(), 4u);
  reader.Finish();
  EXPECT_EQ(reader.Next(line), LineStatus::kLine);
  EXPECT_EQ(line, "abcd");
  EXPECT_EQ(reader.lineLength(), 4u);
}

// Fed 64 MiB of zeros without a line being asked for, as a caller may feed
// it, the reader holds one zero for them. Measured in a child, whose peak
// memory starts afresh.
TEST(PictureLineReaderTest, ZerosFedWithoutReadingAreNotHeld) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto peakKiB = [] {
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      return usage.ru_maxrss;
    };
    const std::string zeros(std::size_t{1} << 20, '\0');
    const long before = peakKiB();
    PictureLineReader reader;
    for (int n = 0; n < 64; ++n)
      reader.Append(zeros);
    reader.Append("ab");
    reader.Finish();
    std::string line;
    const bool read = reader.Next(line) == LineStatus::kLine && line == "ab";
    const long grewMiB = (peakKiB() - before) / 1024;
    ::_exit(!read ? 2 : grewMiB >= 16 ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the line after the zeros was not \"ab\"";
  EXPECT_NE(WEXITSTATUS(status), 3) << "memory grew by 16 MiB or more";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PictureLineReaderTest, SavedShapeIsReadByPosition) {
  std::string glyphs(kPictureLayerLength, ' ');
  glyphs[0] = '\0';
  glyphs[80] = '\r';
  glyphs[81] = '\n';
  glyphs[500] = '\x1a';
  glyphs[1919] = '\r';
  std::string fore(kPictureLayerLength, 'k');
  fore[3] = '\r';
  std::string back(kPictureLayerLength, 'd');
  back[1919] = '\0';
  const std::string saved = SavedFile(glyphs, fore, back);
  ASSERT_EQ(saved.size(), kPictureFileLength);

  // One byte more, or no line end after the last layer: the line rules.
  std::string notSaved = saved;
  notSaved[kPictureFileLength - 2] = 'x';
  const std::string byRule = glyphs.substr(1, 79);

  ExpectCases({
      {"the saved shape", saved, {glyphs, fore, back}},
      {"the saved shape with one more byte", saved + "z", {byRule, glyphs.substr(82, 418)}},
      {"5766 bytes of another shape", notSaved, {byRule, glyphs.substr(82, 418)}},
      {"a fresh canvas",
       SavedFile(std::string(kPictureLayerLength, ' '), std::string(kPictureLayerLength, 'k'),
                 std::string(kPictureLayerLength, 'd')),
       {std::string(kPictureLayerLength, ' '), std::string(kPictureLayerLength, 'k'),
        std::string(kPictureLayerLength, 'd')}},
  });
  EXPECT_TRUE(IsSavedPictureShape(saved));
  EXPECT_FALSE(IsSavedPictureShape(saved + "z"));
  // Each of the three line ends decides it, both of its bytes.
  for (const std::size_t offset : {1920u, 1921u, 3842u, 3843u, 5764u, 5765u}) {
    std::string broken = saved;
    broken[offset] = 'x';
    EXPECT_FALSE(IsSavedPictureShape(broken)) << "byte " << offset << " changed";
  }
  EXPECT_EQ(SavedPictureLayer(saved, 1), fore);
}

}  // namespace
}  // namespace glyphsmith::art
