#include "console/line_editor.h"

#include <cstdint>

#include "console/key_names.h"
#include "console/line_buffer.h"
#include "console/line_echo.h"
#include "console/paste_keys.h"
#include "errors/failure.h"

namespace glyphsmith::console {

namespace {

// Extended keys (byte 0 and the PC scan code) that the editor acts on.
enum Scan : std::uint8_t {
  kScanHome = 71,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanIns = 82,
  kScanDel = 83,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
};

// F1-F10 and F11, F12, without Shift, Ctrl or Alt.
bool IsPlainFunctionKey(std::uint8_t scan) {
  return (scan >= keys::kF1Scan && scan <= keys::kF10Scan) || scan == keys::kF11Scan ||
         scan == keys::kF12Scan;
}

// What a key asks of the line, whichever of its forms was pressed.
enum class Action {
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,
  kErase,
  kToggleInsert,
  kTab,
  kInsertOff,  // code 10
  kQuit,       // code 3
  kNothing,    // code 20 and the plain function keys
  kBeep,
  kEnterByte,
};

Action ActionOf(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan = static_cast<std::uint8_t>(key[1]);
    switch (scan) {
      case kScanHome:
        return Action::kHome;
      case kScanLeft:
        return Action::kLeft;
      case kScanRight:
        return Action::kRight;
      case kScanEnd:
        return Action::kEnd;
      case kScanIns:
        return Action::kToggleInsert;
      case kScanDel:
        return Action::kDelete;
      case kScanCtrlLeft:
        return Action::kWordLeft;
      case kScanCtrlRight:
        return Action::kWordRight;
      case kScanCtrlEnd:
        return Action::kDeleteToEnd;
      default:
        return IsPlainFunctionKey(scan) ? Action::kNothing : Action::kBeep;
    }
  }
  if (key.size() != 1) return Action::kBeep;
  switch (static_cast<std::uint8_t>(key[0])) {
    case 13:
      return Action::kEnter;
    case 8:
      return Action::kBackspace;
    case 29:
      return Action::kLeft;
    case 28:
      return Action::kRight;
    case 11:
      return Action::kHome;
    case 14:
      return Action::kEnd;
    case 2:
      return Action::kWordLeft;
    case 6:
      return Action::kWordRight;
    case 5:
      return Action::kDeleteToEnd;
    case 27:
    case 21:
      return Action::kErase;
    case 18:
      return Action::kToggleInsert;
    case 9:
      return Action::kTab;
    case 10:
      return Action::kInsertOff;
    case 3:
      return Action::kQuit;
    // Code 20 would show a line of function-key labels on row 25; nothing uses
    // them, so it is ignored.
    case 20:
      return Action::kNothing;
    case 0:  // a lone byte 0 is an extended key without its scan code
    case 7:
    case 12:
    case 30:
    case 31:
      return Action::kBeep;
    default:
      return Action::kEnterByte;
  }
}

// One call of ReadLine: the keys taken one by one, each acted on in the line
// and shown by its echo.
class LineEditor {
 public:
  explicit LineEditor(Console& console) : console_(console) {}

  std::string Run(std::string_view prompt) {
    // 1. The prompt is plain text: glyphs, deferred wrap, no fit rule.
    console_.PutGlyphs(prompt);
    // 2.
    LineEcho echo(console_, line_);
    // 3.
    for (;;) {
      const std::string key = console_.PollKey();
      if (key.empty()) continue;
      if (IsPaste(key)) {
        TakePaste(echo, key);
        continue;
      }
      if (Act(echo, ActionOf(key), static_cast<std::uint8_t>(key[0]))) break;
    }
    // 4. Enter has turned insert off, so the shape is the one found at the call.
    echo.Close();
    return line_.text();
  }

 private:
  // Acts on one key; true at Enter.
  bool Act(LineEcho& echo, Action action, std::uint8_t code) {
    LineChange change;
    switch (action) {
      case Action::kEnter:
        return true;
      case Action::kBackspace:
        change = line_.Backspace();
        break;
      case Action::kDelete:
        change = line_.Delete();
        break;
      case Action::kLeft:
        change = line_.Left();
        break;
      case Action::kRight:
        change = line_.Right();
        break;
      case Action::kHome:
        change = line_.Home();
        break;
      case Action::kEnd:
        change = line_.End();
        break;
      case Action::kWordLeft:
        change = line_.WordLeft();
        break;
      case Action::kWordRight:
        change = line_.WordRight();
        break;
      case Action::kDeleteToEnd:
        change = line_.DeleteToEnd();
        break;
      case Action::kErase:
        change = line_.Erase();
        break;
      case Action::kToggleInsert:
        change = line_.ToggleInsert();
        break;
      case Action::kTab:
        change = line_.Tab();
        break;
      case Action::kInsertOff:
        change = line_.InsertOff();
        break;
      case Action::kQuit:
        // Ends the program at once: neither the rest of ReadLine nor the
        // editor's exit steps run. The screen is not the program's to leave
        // behind; main puts the start screen back and gives the terminal back.
        throw ProgramEnd{.status = 0, .discardScreen = true};
      case Action::kNothing:
        break;
      case Action::kBeep:
        console_.Beep();
        break;
      case Action::kEnterByte:
        change = line_.EnterByte(static_cast<char>(code));
        break;
    }
    echo.Show(change);
    return false;
  }

  // A paste is typed text up to its first line end, never Enter; the rest of
  // that paste, in this key and the keys that go on with it, is dropped, as is
  // a key going on with a paste that began before the prompt. The first byte
  // the limit refuses ends the paste too: nothing between two keys of one paste
  // can make room, so every later byte would be refused with a beep of its own.
  void TakePaste(LineEcho& echo, std::string_view key) {
    if (PasteBegins(key)) takingPaste_ = true;
    if (!takingPaste_) return;
    for (const char c : PasteText(key)) {
      if (c == kPasteLineEnd) {
        takingPaste_ = false;
        return;
      }
      const LineChange change = line_.EnterByte(c);
      echo.Show(change);
      if (change.refused) {
        takingPaste_ = false;
        return;
      }
    }
  }

  Console& console_;
  LineBuffer line_;
  bool takingPaste_ = false;  // the paste being read has not reached its first line end
};

}  // namespace

std::string ReadLine(Console& console, std::string_view prompt) {
  return LineEditor(console).Run(prompt);
}

}  // namespace glyphsmith::console
