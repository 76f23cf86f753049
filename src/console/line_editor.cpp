#include "console/line_editor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/cell.h"
#include "console/key_names.h"
#include "console/paste_keys.h"
#include "errors/failure.h"

namespace glyphsmith::console {

namespace {

constexpr int kInsertShapeStart = 4;
constexpr int kTabWidth = 8;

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

// Words are runs of ASCII letters and digits; every other byte separates them.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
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

// One call of ReadLine: the text, the edit position, the insert flag, and
// where the text lies on screen.
//
// Screen layout. Byte i of the text is in the cell (col0_ - 1 + i) places after
// column 1 of the text's first row, rows being 80 cells long. The first row is
// row0_. The later rows follow each other from row1_ on; row1_ is row0_ + 1
// except when the text starts on row 25, which never scrolls: there the second
// row comes in on row 24 by a scroll of rows 1-24, as any line break from row 25
// does. A row that would lie below row 24 is brought in by scrolling rows 1-24,
// which moves every row of the text in the window up by one. The rows never
// scroll back down, and the text with the edit position behind it (256 cells
// from column 80 at worst) spans at most 5 rows, so none leaves the window.
class LineEditor {
 public:
  explicit LineEditor(Console& console) : console_(console) {}

  std::string Run(std::string_view prompt) {
    const TextScreen& screen = console_.screen();
    wasVisible_ = screen.cursorVisible();
    normalStart_ = screen.shapeStart();
    normalStop_ = screen.shapeStop();

    // 1. The prompt is plain text: glyphs, deferred wrap, no fit rule.
    console_.PutGlyphs(prompt);
    // A prompt that ends in column 80 leaves edit position 0 in column 81,
    // which moves to column 1 of the next row at once; this is one line break.
    if (screen.rawCursorCol() > kCols) console_.PutLine("");
    row0_ = screen.rawCursorRow();
    col0_ = screen.rawCursorCol();
    // From row 25 the next row is row 24 after a scroll: it starts as "row 25".
    row1_ = row0_ == kRows ? kRows : row0_ + 1;

    // 2.
    console_.SetCursorShape(1);
    // 3.
    for (;;) {
      const std::string key = console_.PollKey();
      if (key.empty()) continue;
      if (IsPaste(key)) {
        TakePaste(key);
        continue;
      }
      if (Act(ActionOf(key), static_cast<std::uint8_t>(key[0]))) break;
    }
    // 4. Enter has turned insert off, so the shape is the one found at the call.
    console_.SetCursorShape(wasVisible_ ? 1 : 0, normalStart_, normalStop_);
    return text_;
  }

 private:
  // Acts on one key; true at Enter.
  bool Act(Action action, std::uint8_t code) {
    const std::size_t length = text_.size();
    switch (action) {
      case Action::kEnter:
        return true;
      case Action::kBackspace:
        if (length == 0) break;
        if (pos_ > 0) --pos_;
        Delete(pos_, pos_ + 1);
        break;
      case Action::kDelete:
        if (pos_ < length) Delete(pos_, pos_ + 1);
        break;
      case Action::kLeft:
        SetInsert(false);
        if (pos_ > 0) MoveTo(pos_ - 1);
        break;
      case Action::kRight:
        if (pos_ == length) {
          // The blank added at the end counts against the limit like any byte.
          if (!Fits(length + 1)) break;
          text_.push_back(' ');
          Echo(length, length);
        }
        SetInsert(false);
        MoveTo(pos_ + 1);
        break;
      case Action::kHome:
        SetInsert(false);
        MoveTo(0);
        break;
      case Action::kEnd:
        SetInsert(false);
        MoveTo(length);
        break;
      case Action::kWordLeft: {
        SetInsert(false);
        std::size_t to = pos_;
        while (to > 0 && !IsWordByte(text_[to - 1]))
          --to;
        while (to > 0 && IsWordByte(text_[to - 1]))
          --to;
        MoveTo(to);
        break;
      }
      case Action::kWordRight: {
        SetInsert(false);
        std::size_t to = pos_;
        while (to < length && IsWordByte(text_[to]))
          ++to;
        while (to < length && !IsWordByte(text_[to]))
          ++to;
        MoveTo(to);
        break;
      }
      case Action::kDeleteToEnd:
        SetInsert(false);
        Delete(pos_, length);
        break;
      case Action::kErase:
        SetInsert(false);
        pos_ = 0;
        Delete(0, length);
        break;
      case Action::kToggleInsert:
        SetInsert(!insert_);
        break;
      case Action::kTab:
        // Blank by blank; the first one refused by the limit ends the tab.
        for (std::size_t n = kTabWidth - pos_ % kTabWidth; n > 0; --n) {
          if (!EnterByte(' ')) break;
        }
        break;
      case Action::kInsertOff:
        SetInsert(false);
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
        EnterByte(static_cast<char>(code));
        break;
    }
    return false;
  }

  // A paste is typed text up to its first line end, never Enter; the rest of
  // that paste, in this key and the keys that go on with it, is dropped, as is
  // a key going on with a paste that began before the prompt. The first byte
  // the limit refuses ends the paste too: nothing between two keys of one paste
  // can make room, so every later byte would be refused with a beep of its own.
  void TakePaste(std::string_view key) {
    if (PasteBegins(key)) takingPaste_ = true;
    if (!takingPaste_) return;
    for (const char c : PasteText(key)) {
      if (c == kPasteLineEnd || !EnterByte(c)) {
        takingPaste_ = false;
        return;
      }
    }
  }

  // Whether a text of `length` bytes is allowed; a longer one beeps.
  bool Fits(std::size_t length) {
    if (length <= kMaxLineLength) return true;
    console_.Beep();
    return false;
  }

  // Enters c at the edit position and moves past it; false when refused.
  bool EnterByte(char c) {
    const std::size_t length = text_.size();
    if (!insert_ && pos_ < length) {
      text_[pos_] = c;
    } else {
      if (!Fits(length + 1)) return false;
      text_.insert(pos_, 1, c);
    }
    const std::size_t changed = pos_;
    pos_ += 1;
    Echo(changed, length);
    return true;
  }

  // Removes bytes [from, to) and echoes; the edit position is already set.
  void Delete(std::size_t from, std::size_t to) {
    if (from >= to) return;
    const std::size_t length = text_.size();
    text_.erase(from, to - from);
    Echo(from, length);
  }

  void MoveTo(std::size_t pos) {
    pos_ = pos;
    BringIn(pos_);
    PlaceCursor();
  }

  // The cursor shows the insert flag: scan line 4 to the stop line while on,
  // the shape found at the call while off.
  void SetInsert(bool on) {
    if (on == insert_) return;
    insert_ = on;
    if (insert_) {
      console_.SetCursorShape(1, kInsertShapeStart, normalStop_);
    } else {
      console_.SetCursorShape(1, normalStart_, normalStop_);
    }
  }

  // Rewrites the text from byte `from` to its end, blanks the cells of the
  // bytes beyond it up to `oldLength`, and puts the cursor on the edit position.
  void Echo(std::size_t from, std::size_t oldLength) {
    const std::size_t length = text_.size();
    // The last byte and the edit position must be on rows of the window.
    BringIn(std::max(pos_, length == 0 ? 0 : length - 1));
    const std::size_t end = std::max(length, oldLength);
    std::string shown = text_.substr(from);
    shown.resize(end - from, ' ');
    std::size_t i = from;
    std::size_t done = 0;
    while (done < shown.size()) {
      const Place at = PlaceOf(i);
      const std::size_t run =
          std::min(shown.size() - done, static_cast<std::size_t>(kCols + 1 - at.col));
      console_.MoveCursor(at.row, at.col);
      console_.PutGlyphs(std::string_view(shown).substr(done, run));
      i += run;
      done += run;
    }
    PlaceCursor();
  }

  struct Place {
    int row;
    int col;
  };

  std::size_t RowIndexOf(std::size_t i) const {
    return (static_cast<std::size_t>(col0_ - 1) + i) / kCols;
  }

  int RowOf(std::size_t rowIndex) const {
    return rowIndex == 0 ? row0_ : row1_ + static_cast<int>(rowIndex) - 1;
  }

  Place PlaceOf(std::size_t i) const {
    const std::size_t cell = static_cast<std::size_t>(col0_ - 1) + i;
    return Place{RowOf(cell / kCols), static_cast<int>(cell % kCols) + 1};
  }

  // Scrolls rows 1-24 until the row of byte position i is on screen.
  void BringIn(std::size_t i) {
    const std::size_t rowIndex = RowIndexOf(i);
    if (rowIndex == 0) return;
    while (RowOf(rowIndex) > kWindowRows) {
      // A line break on row 24 is the scroll of rows 1-24, in the current
      // colours; the cursor is placed again afterwards.
      console_.MoveCursor(kWindowRows, 1);
      console_.PutLine("");
      --row1_;
      if (row0_ != kRows) --row0_;
    }
  }

  void PlaceCursor() {
    const Place at = PlaceOf(pos_);
    console_.MoveCursor(at.row, at.col);
  }

  Console& console_;
  std::string text_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  bool takingPaste_ = false;  // the paste being read has not reached its first line end
  bool wasVisible_ = false;
  int normalStart_ = 0;
  int normalStop_ = 0;
  int row0_ = 1;
  int col0_ = 1;
  int row1_ = 2;
};

}  // namespace

std::string ReadLine(Console& console, std::string_view prompt) {
  return LineEditor(console).Run(prompt);
}

}  // namespace glyphsmith::console
