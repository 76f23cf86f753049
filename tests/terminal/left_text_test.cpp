/*
 * Runs LeftText over a table: each case lays text on a blank page, passes it with a cursor row and
 * an output form, and compares the whole returned string, line ends included.
 */
#include "terminal/left_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace glyphsmith::terminal {
namespace {

// Text starts at column 1 of its row and is not clipped, so a string must fit the row; cells it
// doesn't reach stay as BlankPage left them.
console::PageCells PageWith(std::initializer_list<std::pair<int, std::string_view>> rows) {
  console::PageCells page = console::BlankPage();
  for (const auto& [row, text] : rows) {
    for (std::size_t i = 0; i < text.size(); ++i)
      page[static_cast<std::size_t>(console::CellOffset(row, 1 + static_cast<int>(i)))].ch =
          static_cast<std::uint8_t>(text[i]);
  }
  return page;
}

TEST(LeftTextTest, TheRowsWithTextDownToTheCursor) {
  struct Case {
    const char* name;
    console::PageCells cells;
    int cursorRow;
    LeftTextForm form;
    std::string_view text;
  };
  // Output starts at the first row with text and ends at the last one or the row above the cursor,
  // whichever is lower: text in row 1 with the cursor on 3 gives two lines. Byte 0xff counts as a
  // blank.
  const Case cases[] = {
      {"blank page", console::BlankPage(), 5, {}, ""},
      {"blank page, nothing for the cursor either", PageWith({{1, "\xff\0"}}), 25, {}, ""},
      {"one row, trailing blanks cut", PageWith({{3, "Error  "}}), 4, {}, "Error\r\n"},
      {"rows between kept empty", PageWith({{2, "a"}, {4, "b"}}), 1, {}, "a\r\n\r\nb\r\n"},
      {"an empty line below, where the cursor is",
       PageWith({{1, "Code: 7"}}),
       3,
       {},
       "Code: 7\r\n\r\n"},
      {"line feeds where the terminal adds the CR",
       PageWith({{1, "x"}}),
       2,
       {.utf8 = true, .crlf = false},
       "x\n"},
      {"glyphs in UTF-8", PageWith({{1, "\xb0 \x01"}}), 2, {}, "\u2591 \u263a\r\n"},
      {"ASCII and '?' outside UTF-8",
       PageWith({{1,
                  "a\xb0\xff"
                  "b"}}),
       2,
       {.utf8 = false, .crlf = true},
       "a? b\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftText(c.cells, c.cursorRow, c.form), c.text) << c.name;
  }
}

}  // namespace
}  // namespace glyphsmith::terminal
