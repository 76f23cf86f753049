/*
 * Pins down how the program's arguments become one string, which such strings start the editor,
 * and what text ShowInfoText writes to a stream.
 */
#include "editor/program_entry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace glyphsmith {
namespace {

TEST(CommandTail, JoinsArgumentsWithBlanks) {
  // The program name is skipped, and the empty last argument still gets its separator, hence the
  // trailing blank in the result.
  const char* argv[] = {"glyphsmith", "a", "b c", ""};
  EXPECT_EQ(CommandTail(4, argv), "a b c ");
  const char* none[] = {"glyphsmith"};
  EXPECT_EQ(CommandTail(1, none), "");
}

TEST(CommandTail, OnlyBlanksStartTheEditor) {
  struct Case {
    std::string tail;
    bool startsEditor;
  };
  // Only the space character counts as blank: a lone tab or newline already keeps the editor from
  // starting.
  const std::vector<Case> cases = {
      {"", true},       {"   ", true}, {"x", false},  {"/?", false},
      {"  x  ", false}, {"\t", false}, {"\n", false}, {" \xff", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TailStartsEditor(c.tail), c.startsEditor) << "tail: \"" << c.tail << '"';
  }
}

TEST(InfoText, IsSixLinesWithTheProgramsOwnWording) {
  std::ostringstream out;
  ShowInfoText(out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  // getline yields no extra entry for a final newline, so the count of six holds with or without
  // one.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Glyphsmith v1.0");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "This program creates ASCII graphics. For more");
  EXPECT_EQ(lines[3], "information, see GLYPHSMT.TXT.");
  EXPECT_EQ(lines[4], "");
  EXPECT_FALSE(lines[5].empty());
}

}  // namespace
}  // namespace glyphsmith
