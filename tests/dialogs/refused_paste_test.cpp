#include "dialogs/refused_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/paste_keys.h"
#include "dialogs/brush_chooser.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/dialog_fixture.h"

namespace glyphsmith {
namespace {

using dialog_testing::CursorAt;
using dialog_testing::DialogWorld;
namespace key = testing::key;

// A paste in a chooser is neither its keys nor Enter: the cursor stays, the
// chooser stays open, and each paste beeps once however many keys it took.
// The line end and the letters in the pastes would close or move a chooser
// that took them as keys.
TEST(RefusedPaste, TheChoosersDropAPasteWithOneBeep) {
  struct Case {
    const char* name;
    int trap;
    void (*dialog)(Editor&);
    std::vector<CursorAt> cursors;  // seen before each key
    int (*chosen)(const PenState&);
    int expected;
  };
  const Case cases[] = {
      {"foreground",
       2,
       ChooseForeground,
       {{12, 23}, {12, 23}, {12, 23}, {12, 25}, {12, 25}},
       [](const PenState& pen) { return int{pen.foreground}; },
       2},
      {"background",
       3,
       ChooseBackground,
       {{12, 29}, {12, 29}, {12, 29}, {12, 31}, {12, 31}},
       [](const PenState& pen) { return int{pen.background}; },
       1},
      {"brush",
       4,
       ChooseBrush,
       {{5, 35}, {5, 35}, {5, 35}, {5, 36}, {5, 36}},
       [](const PenState& pen) { return int{pen.brush}; },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    w.term.PressLater({console::PasteKey(true, "\rt\r"),
                       console::PasteKey(false, std::string(console::kPasteChunk, '\r')),
                       key::kRight, console::PasteKey(true, "q\r"), key::kEnter});

    w.OpenThroughTrap(c.trap, c.dialog);

    EXPECT_EQ(w.term.cursorAtWait, c.cursors);
    EXPECT_EQ(w.editor.state.lastKey, key::kEnter);
    EXPECT_EQ(c.chosen(w.editor.state.pen), c.expected);
    w.con.End();
    EXPECT_EQ(w.term.fake.bells(), 2);
    EXPECT_TRUE(w.failures.codes.empty());
  }
}

}  // namespace
}  // namespace glyphsmith
