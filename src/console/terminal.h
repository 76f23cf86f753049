#pragma once

#include "console/cell.h"
#include "console/frame.h"
#include "console/key_source.h"

namespace glyphsmith::console {

// What the console needs of the host's terminal: the screen it found, a way to
// show frames, key presses, and an orderly end. The real binding and the
// scripted test fake both implement it.
class Terminal : public KeySource {
 public:
  struct StartState {
    PageCells cells = BlankPage();
    int cursorRow = 1;
    int cursorCol = 1;
  };

  // What the terminal showed when the program started (blank where it cannot
  // tell), and its cursor.
  virtual StartState Start() = 0;
  // Brings the display up to date with the frame.
  virtual void Show(const Frame& frame) = 0;
  // Shows the last frame and gives the terminal back as it was found. Called
  // once; nothing is shown afterwards.
  virtual void End(const Frame& frame) = 0;
};

}  // namespace glyphsmith::console
