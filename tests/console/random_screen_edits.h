#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "console/text_screen.h"

namespace glyphsmith::console {

// One random call of the text screen's program API, weighted the way the
// editor writes: mostly text at the cursor, some line breaks and scrolling,
// now and then a clear, a page copy or a page switch (page 0 shown most of
// the time, so that writes to the shown page dominate).
inline void ApplyRandomScreenEdit(TextScreen& screen, std::mt19937& random) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto text = [&](int longest) {
    // Glyphs with every control code among them; form feed is rare because it
    // blanks the page.
    constexpr std::array<char, 10> kControls = {7, 9, 10, 11, 13, 28, 29, 30, 31, 12};
    std::string t(static_cast<std::size_t>(pick(0, longest)), ' ');
    for (char& c : t) {
      const int kind = pick(0, 19);
      const int control = pick(0, 30) == 0 ? 9 : pick(0, 8);
      c = kind == 0   ? kControls[static_cast<std::size_t>(control)]
          : kind == 1 ? static_cast<char>(pick(0, 255))
                      : static_cast<char>(pick('!', '~'));
    }
    return t;
  };
  const auto page = [&] { return pick(0, 2) == 0 ? pick(0, 3) : 0; };

  switch (pick(0, 15)) {
    case 0:
    case 1:
    case 2:
    case 3:
      screen.MoveCursor(pick(1, 25), pick(1, 80));
      screen.PutText(text(pick(0, 3) == 0 ? 120 : 4));
      break;
    case 4:
    case 5:
      screen.PutText(text(6));
      break;
    case 6:
      screen.PutLine(text(10));  // on row 24 or 25 this scrolls the window
      break;
    case 7:
      screen.PutGlyphs(text(pick(0, 1) == 0 ? 100 : 3));
      break;
    case 8:
      screen.SetColors(pick(0, 31), pick(0, 15));
      break;
    case 9:
      screen.MoveCursor(pick(0, 1) == 0 ? 24 : pick(1, 25), pick(0, 1) == 0 ? 80 : pick(1, 80));
      break;
    case 10:
      screen.SetCursorShape(pick(0, 1), pick(0, 31), pick(0, 31));
      break;
    case 11:
      screen.RingBell();
      break;
    case 12:
      if (pick(0, 3) == 0) screen.ClearScreen();
      break;
    case 13:
      screen.CopyPage(pick(0, 3), page());
      break;
    default:
      screen.SelectPages(page(), page());
      break;
  }
}

}  // namespace glyphsmith::console
