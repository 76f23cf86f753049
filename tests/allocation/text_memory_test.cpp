// Memory running out, met by refusing the allocations themselves: texts
// (layers, the import's buffer and pieces, lines read and written, the typed
// name) report 14, anything else 7.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "allocation/refused_allocations.h"
#include "editor/editor_fixture.h"
#include "errors/step.h"
#include "files/picture_file.h"
#include "files/text_export.h"
#include "files/text_import.h"
#include "files/unix_host_file.h"
#include "support/fake_host_file.h"
#include "support/file_contents.h"

namespace glyphsmith::testing {
namespace {

// What a std::string of `length` characters asks the allocator for.
constexpr std::size_t StringBytes(std::size_t length) {
  return length + 1;
}
constexpr std::size_t kLayerBytes = StringBytes(1920);

std::string Letters(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

std::string PictureFile() {
  return std::string(1920, '#') + "\r\n" + std::string(1920, 'k') + "\r\n" +
         std::string(1920, 'd') + "\r\n";
}

// A layer with no memory of its own, as a short line loaded from a picture
// file may leave it: the next command that fills it has to allocate.
void Unsize(std::string& layer) {
  std::string().swap(layer);
}

TEST(TextMemory, OnlyTextStepsTurnExhaustedMemoryIntoFourteen) {
  RecordingFailures failures;
  ScopedFailureHandler handler(failures);
  {
    ScopedRefusedAllocations refuse({4000});
    RunStep([] { std::vector<int> data(1000); });
    RunTextStep([] { std::vector<int> data(1000); });
    RunStep([] { WithTextMemory([] { std::string text(3999, 'x'); }); });
    EXPECT_EQ(refuse.refused(), 3);
  }
  EXPECT_EQ(failures.codes, (std::vector<int>{7, 14, 14}));
}

// The file commands over a fake host, every failure noted with its label.
class TextMemoryTest : public EditorTest {
 protected:
  void SetUp() override {
    // Reserved up front: the noting itself must not meet a refused size.
    failures_.codes.reserve(4096);
    labels_.reserve(4096);
    failures_.onFailure = [this] { labels_.push_back(state().activityLabel); };
  }

  void Answer(const std::string& name) {
    terminal_.Type(name);
    terminal_.Press(key::kEnter);
  }

  FakeHostFile host_;
  std::vector<std::string> labels_;
};

TEST_F(TextMemoryTest, EveryTextThatCannotBeAllocatedReportsFourteen) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
    std::vector<std::size_t> refused;  // the sizes
    std::function<void()> run;
    std::vector<int> codes;  // then as many 5s as `fives`
    std::vector<std::string> labels;
    int fives = 0;
  };
  const auto import = [this] { ImportText(editor_, host_); };
  const std::vector<Case> cases = {
      {"the import's buffer",
       [this] { host_.files["pic"] = Letters(3000); },
       {kLayerBytes},
       import,
       {14},
       {"rearranging memory"}},
      {"the import's buffer sized from a short file",
       [this] { host_.files["pic"] = Letters(100); },
       {kLayerBytes, StringBytes(100)},
       import,
       {14, 14},
       {"rearranging memory", "rearranging memory"}},
      // Colour layers left without memory stay so; every cell's colours then
      // fail as the picture is drawn.
      {"the import's colour layers",
       [this] {
         host_.files["pic"] = "AB\r\nCD";
         Unsize(canvas().foreCodes);
         Unsize(canvas().backCodes);
       },
       {kLayerBytes},
       import,
       {14, 14, 14},
       {"rearranging memory", "rearranging memory", "rearranging memory"},
       1920},
      {"the layout's pieces of blanks",
       [this] { host_.files["pic"] = "A\r\nB"; },
       {StringBytes(78)},
       import,
       {14},
       {"preparing text data"}},
      {"the line to write of each layer",
       [] {},
       {StringBytes(1922)},
       [this] { SavePicture(editor_, host_); },
       {14, 14, 14},
       {"writing to file", "writing to file", "writing to file"}},
      {"the export's layer going to the file",
       [] {},
       {kLayerBytes},
       [this] { ExportText(editor_, host_); },
       {14},
       {"writing to file"}},
      {"the lines read by a load",
       [this] { host_.files["pic"] = PictureFile(); },
       {kLayerBytes},
       [this] { LoadPicture(editor_, host_); },
       {14, 14, 14},
       {"reading from file", "reading from file", "reading from file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCanvas(canvas());
    host_ = FakeHostFile();
    c.arrange();
    Answer("pic");
    {
      ScopedRefusedAllocations refuse(c.refused);
      c.run();
      EXPECT_GT(refuse.refused(), 0);
    }
    std::vector<int> codes = c.codes;
    codes.insert(codes.end(), static_cast<std::size_t>(c.fives), 5);
    EXPECT_EQ(failures_.codes, codes);
    labels_.resize(std::min(labels_.size(), c.labels.size()));
    EXPECT_EQ(labels_, c.labels);
    failures_.codes.clear();
    labels_.clear();
  }
}

// The same on real files: the lines a load reads and the bytes an import
// reads, refused as they are made.
TEST_F(TextMemoryTest, TextsReadFromARealFileThatCannotBeAllocatedReportFourteen) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "glyphsmith-memory-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string picture = (dir / "pic").string();
  const std::string text = (dir / "text").string();
  std::ofstream(picture, std::ios::binary) << PictureFile();
  std::ofstream(text, std::ios::binary) << Letters(500);
  UnixHostFile file;

  Answer(picture);
  {
    ScopedRefusedAllocations refuse({kLayerBytes});
    LoadPicture(editor_, file);
    EXPECT_GT(refuse.refused(), 0);
  }
  EXPECT_EQ(failures_.codes, (std::vector<int>{14, 14, 14}));
  EXPECT_EQ(labels_, std::vector<std::string>(3, "reading from file"));
  failures_.codes.clear();
  labels_.clear();

  Answer(text);
  {
    ScopedRefusedAllocations refuse({StringBytes(500)});
    ImportText(editor_, file);
    EXPECT_GT(refuse.refused(), 0);
  }
  EXPECT_EQ(failures_.codes, (std::vector<int>{14}));
  EXPECT_EQ(labels_, (std::vector<std::string>{"reading from file"}));
  failures_.codes.clear();
  std::filesystem::remove_all(dir);
}

// A save whose layer line cannot be made gives the file up: the old picture
// stays as it was and no temporary is left, and the close has nothing to
// close.
TEST_F(TextMemoryTest, ASaveWhoseLineCannotBeMadeLeavesTheOldFile) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "glyphsmith-memory-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string picture = (dir / "pic").string();
  std::ofstream(picture, std::ios::binary) << "the old picture";
  UnixHostFile file;

  Answer(picture);
  {
    ScopedRefusedAllocations refuse({StringBytes(1922)});
    SavePicture(editor_, file);
    EXPECT_GT(refuse.refused(), 0);
  }
  ExpectFailures({14, 14, 14});
  EXPECT_EQ(FileContents(picture), "the old picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(dir);
}

// The sizes a string that grows byte by byte from nothing asks for on the way
// to `length` characters.
std::vector<std::size_t> GrowthSizes(std::size_t length) {
  std::vector<std::size_t> sizes;
  std::string grown;
  std::size_t capacity = grown.capacity();
  while (grown.size() < length) {
    grown += 'x';
    if (grown.capacity() != capacity) sizes.push_back(StringBytes(capacity = grown.capacity()));
  }
  return sizes;
}

// The layer the import lays its text out in grows pass by pass; once it
// cannot, every pass that would grow it fails with 14, and what fitted stays.
TEST_F(TextMemoryTest, AGlyphLayerThatCannotGrowFailsEachPassWithFourteen) {
  const std::vector<std::size_t> growth = GrowthSizes(300);
  ASSERT_GE(growth.size(), 2u);
  const std::size_t fits = growth[growth.size() - 2] - 1;  // the capacity before the last
  host_.files["pic"] = Letters(300);
  Unsize(canvas().glyphs);
  Answer("pic");
  {
    ScopedRefusedAllocations refuse({growth.back()});
    ImportText(editor_, host_);
    EXPECT_GT(refuse.refused(), 0);
  }
  ExpectFailures(std::vector<int>(300 - fits, 14));
  EXPECT_EQ(labels_, std::vector<std::string>(300 - fits, "preparing text data"));
  EXPECT_EQ(canvas().glyphs, Letters(fits) + std::string(1920 - fits, ' '));
}

// The typed name is refused as it outgrows its first allocation: the prompt
// fails with 14, the name comes back empty and the save touches no file.
TEST_F(TextMemoryTest, ATypedNameThatCannotGrowFailsThePromptWithFourteen) {
  state().activityLabel = "checking key input";
  Answer(std::string(20, 'n'));
  {
    ScopedRefusedAllocations refuse({StringBytes(30)});
    SavePicture(editor_, host_);
    EXPECT_GT(refuse.refused(), 0);
  }
  ExpectFailures({14});
  EXPECT_EQ(labels_, (std::vector<std::string>{"checking key input"}));
  EXPECT_TRUE(host_.calls().empty());
}

}  // namespace
}  // namespace glyphsmith::testing
