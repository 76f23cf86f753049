// The recovery copy when memory runs out on its way: there is then no copy,
// and nothing of one either.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "allocation/refused_allocations.h"
#include "editor/canvas.h"
#include "files/recovery_copy.h"

namespace glyphsmith::testing {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryCopyMemory, BytesThatCannotBeBuiltLeaveNothingInTheFolder) {
  std::string pattern = (fs::temp_directory_path() / "glyphsmith-copy-memory-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = fs::path(pattern) / "glyphsmith";
  Canvas canvas;
  ResetCanvas(canvas);
  // A layer as a load of a long line leaves it, so that its line of the
  // copy asks for a size nothing else here does: 100000 bytes, CR, LF and
  // the string's terminator.
  canvas.glyphs.assign(100'000, 'A');
  bool written = true;
  {
    ScopedRefusedAllocations refuse({100'003});
    written = WriteRecoveryCopy(canvas, folder.string(), "recovered-20260101-000000-1.gsm");
    EXPECT_GT(refuse.refused(), 0);
  }
  EXPECT_FALSE(written);
  std::vector<std::string> left;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace glyphsmith::testing
