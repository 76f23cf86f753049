#include <gtest/gtest.h>

#include <string>

#include "editor/canvas.h"
#include "editor/editor_state.h"

namespace glyphsmith {
namespace {

// A malformed picture's layers, longer than 1920 codes, are held as their
// first codes and a digest of the rest: any change of either still shows.
TEST(KeptPictureTest, HoldsOnlyThePictureItKept) {
  Canvas kept;
  ResetCanvas(kept);
  kept.glyphs += std::string(5000, 'q');
  kept.backCodes += "tail";
  struct Case {
    const char* name;
    void (*change)(Canvas&);
  };
  const Case cases[] = {
      {"a cell drawn", [](Canvas& c) { c.foreCodes[1919] = 'x'; }},
      {"a code beyond the first 1920", [](Canvas& c) { c.glyphs[4000] = 'r'; }},
      {"the last code", [](Canvas& c) { c.backCodes.back() = 'x'; }},
      {"a layer one code longer", [](Canvas& c) { c.foreCodes += 'k'; }},
      {"a layer one code shorter", [](Canvas& c) { c.glyphs.pop_back(); }},
  };
  KeptPicture picture;
  EXPECT_FALSE(picture.Holds(Canvas{})) << "nothing kept yet";
  picture.Keep(kept);
  EXPECT_TRUE(picture.Holds(kept));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas other = kept;
    c.change(other);
    EXPECT_FALSE(picture.Holds(other));
  }
}

}  // namespace
}  // namespace glyphsmith
