#include "convert/picture_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/picture_reader.h"

namespace glyphsmith::convert {
namespace {

using namespace std::string_literals;

// The editor's reader over the whole file: the lines the converter must agree
// with.
std::vector<std::string> EditorLines(const std::string& file) {
  PictureReader reader;
  reader.Append(file);
  reader.Finish();
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 3 && reader.Next(line) == LineStatus::kLine)
    lines.push_back(line);
  return lines;
}

std::vector<PictureLayer> Layers(const std::string& file, std::size_t keep, std::size_t piece,
                                 std::size_t maxLine = 1 << 20, std::size_t* tooLong = nullptr) {
  PictureLayerReader reader(keep, maxLine);
  bool wanted = true;
  for (std::size_t at = 0; wanted && at < file.size(); at += piece) {
    wanted = reader.Append(std::string_view(file).substr(at, piece));
  }
  if (wanted) reader.Finish();
  if (tooLong != nullptr) *tooLong = reader.tooLongLine();
  return reader.layers();
}

std::string Saved(char glyph) {
  std::string file;
  for (const char c : {glyph, 'k', 'd'})
    file += std::string(kPictureLayerLength, c) + "\r\n";
  return file;
}

// Whatever the pieces the file comes in, the layers are the editor's lines,
// cut to what is kept, with the editor's lengths.
TEST(PictureLayerReaderTest, AgreesWithTheEditorsReader) {
  std::string savedWithControls = Saved('x');
  savedWithControls[5] = '\0';
  savedWithControls[6] = '\r';
  savedWithControls[7] = '\x1a';
  for (const std::string& file : std::vector<std::string>{
           "",
           "\r\n",
           "AB\r\nCD\r\nEF\r\nGH\r\n",
           "A\0B\r\0\0\nC\r\r\nD"s,
           "\0\0\0"s,
           "A\rB\nC\r\0"s,
           "A\n\nB\rC",
           "AB\x1a"
           "CD\r\n",
           "AB\r\n\x1a\r\n",
           "\x1a",
           Saved('a'),
           savedWithControls,
           Saved('a') + "x",
           Saved('a').substr(1),
           std::string(7000, 'q') + "\rz",
       }) {
    const std::vector<std::string> expected = EditorLines(file);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      for (const std::size_t keep : {std::size_t{2}, std::size_t{1 << 20}}) {
        const std::vector<PictureLayer> layers = Layers(file, keep, piece);
        ASSERT_EQ(layers.size(), expected.size()) << testing::PrintToString(file);
        for (std::size_t i = 0; i < layers.size(); ++i) {
          EXPECT_EQ(layers[i].kept, expected[i].substr(0, keep))
              << testing::PrintToString(file) << " line " << i << " piece " << piece;
          EXPECT_EQ(layers[i].length, expected[i].size()) << testing::PrintToString(file);
        }
      }
    }
  }
}

// The cap counts the bytes a line takes in the file, zeros included, and the
// zeros of the line end before it, so a sparse file cannot slip under it.
TEST(PictureLayerReaderTest, ALineLongerThanTheCapStopsTheReading) {
  struct Case {
    std::string file;
    std::size_t tooLong;
  };
  for (const Case& c : std::vector<Case>{
           {std::string(10, 'a') + "\r", 0},
           {std::string(11, 'a'), 0},
           {std::string(12, 'a'), 1},
           {std::string(12, '\0'), 1},
           {"ab\r" + std::string(12, '\0') + "\nc", 2},
           {"ab\r\ncd\r\n" + std::string(20, 'e'), 3},
           {"ab\r\ncd\r\nef\r\n" + std::string(20, 'g'), 0},  // no fourth line is read
       }) {
    std::size_t tooLong = 99;
    Layers(c.file, 4, 3, 11, &tooLong);
    EXPECT_EQ(tooLong, c.tooLong) << testing::PrintToString(c.file);
  }
}

}  // namespace
}  // namespace glyphsmith::convert
