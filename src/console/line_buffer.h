#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace glyphsmith::console {

// The longest text ReadLine returns; a byte beyond it is refused with a beep.
inline constexpr std::size_t kMaxLineLength = 255;

// What one edit asks of the screen that shows the line.
struct LineChange {
  // The text differs from what is shown from this byte on: the bytes up to the
  // end of the text are to be written again, and the cells beyond it up to
  // `oldLength` blanked.
  std::optional<std::size_t> rewriteFrom = std::nullopt;
  std::size_t oldLength = 0;
  // A movement key set the edit position, perhaps onto itself; any rewrite
  // was made before it.
  bool moved = false;
  // A byte beyond the limit was refused; the line is as it was before that byte.
  bool refused = false;
};

// The text of one ReadLine call while it is edited: 0 to kMaxLineLength bytes,
// the edit position (0 to the length, a byte index) and the insert flag. It
// knows no screen; each edit says in its LineChange what the echo must show.
// The movements, DeleteToEnd, Erase and InsertOff turn insert off; the other
// edits keep it. A refused byte changes nothing, not even the flag.
class LineBuffer {
 public:
  const std::string& text() const { return text_; }
  std::size_t pos() const { return pos_; }
  bool insert() const { return insert_; }

  // Enters c at the edit position and moves past it: with insert off it
  // replaces the byte there (or extends the text at its end), with insert on
  // it is put in before it.
  LineChange EnterByte(char c);
  // Deletes the byte before the edit position and moves back onto it; at 0 it
  // deletes the byte there.
  LineChange Backspace();
  // Deletes the byte at the edit position.
  LineChange Delete();
  LineChange Left();
  // At the end of the text a blank is added first.
  LineChange Right();
  LineChange Home();
  LineChange End();
  // To the start of the word before the edit position.
  LineChange WordLeft();
  // Past the rest of the current word and the separators after it.
  LineChange WordRight();
  LineChange DeleteToEnd();
  // The whole text, the edit position back to 0.
  LineChange Erase();
  LineChange ToggleInsert();
  // Blanks up to the next edit position that is a multiple of 8.
  LineChange Tab();
  LineChange InsertOff();

 private:
  // Removes bytes [from, to); the edit position is already set.
  LineChange Remove(std::size_t from, std::size_t to);
  LineChange MoveTo(std::size_t pos);

  std::string text_;
  std::size_t pos_ = 0;
  bool insert_ = false;
};

}  // namespace glyphsmith::console
