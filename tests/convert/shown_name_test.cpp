#include "convert/shown_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphsmith::convert {
namespace {

TEST(ShownNameTest, OnlyWhatTheTerminalShowsAsItselfIsLeftAsItIs) {
  struct Case {
    std::string name;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {"-", "standard input"},
           {"dir/pic.gsm", "dir/pic.gsm"},
           // Continuation bytes 0x80-0x9F inside characters are no controls.
           {"caf\xc3\xa9 \xe2\x82\xac \xc4\x80", "caf\xc3\xa9 \xe2\x82\xac \xc4\x80"},
           {"a\x1b[2Jb\x7f", "a\\x1b[2Jb\\x7f"},
           {"back\\slash", "back\\\\slash"},
           // C1 controls, as characters and as the bare bytes 8-bit terminals take.
           {"\xc2\x9b"
            "31m",
            "\\xc2\\x9b31m"},
           {"a\x9b"
            "2Jb",
            "a\\x9b2Jb"},
           {"\x85\x90\x9d", "\\x85\\x90\\x9d"},
           // Bytes outside UTF-8; what follows them is read afresh.
           {"caf\xe9", "caf\\xe9"},
           {"\xe2\x82", "\\xe2\\x82"},
           {"\xe2\x41\xc3\xa9", "\\xe2A\xc3\xa9"},
           {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
           {"\xc0\xaf", "\\xc0\\xaf"},
           {"\xff\xfe", "\\xff\\xfe"},
       }) {
    EXPECT_EQ(ShownInput(c.name), c.shown) << c.shown;
  }
  EXPECT_EQ(ShownOutput("-"), "standard output");
}

}  // namespace
}  // namespace glyphsmith::convert
