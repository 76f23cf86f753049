#include "console/line_buffer.h"

namespace glyphsmith::console {

namespace {

constexpr std::size_t kTabWidth = 8;

// Words are runs of ASCII letters and digits; every other byte separates them.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether a text of `length` bytes is allowed.
bool Fits(std::size_t length) {
  return length <= kMaxLineLength;
}

LineChange Refused() {
  return LineChange{.refused = true};
}

}  // namespace

LineChange LineBuffer::EnterByte(char c) {
  const std::size_t length = text_.size();
  if (!insert_ && pos_ < length) {
    text_[pos_] = c;
  } else {
    if (!Fits(length + 1)) return Refused();
    text_.insert(pos_, 1, c);
  }
  const std::size_t changed = pos_;
  pos_ += 1;
  return LineChange{.rewriteFrom = changed, .oldLength = length};
}

LineChange LineBuffer::Backspace() {
  if (text_.empty()) return {};
  if (pos_ > 0) --pos_;
  return Remove(pos_, pos_ + 1);
}

LineChange LineBuffer::Delete() {
  if (pos_ >= text_.size()) return {};
  return Remove(pos_, pos_ + 1);
}

LineChange LineBuffer::Left() {
  insert_ = false;
  if (pos_ == 0) return {};
  return MoveTo(pos_ - 1);
}

LineChange LineBuffer::Right() {
  const std::size_t length = text_.size();
  LineChange change;
  if (pos_ == length) {
    // The blank added at the end counts against the limit like any byte.
    if (!Fits(length + 1)) return Refused();
    text_.push_back(' ');
    change.rewriteFrom = length;
    change.oldLength = length;
  }
  insert_ = false;
  pos_ += 1;
  change.moved = true;
  return change;
}

LineChange LineBuffer::Home() {
  insert_ = false;
  return MoveTo(0);
}

LineChange LineBuffer::End() {
  insert_ = false;
  return MoveTo(text_.size());
}

LineChange LineBuffer::WordLeft() {
  insert_ = false;
  std::size_t to = pos_;
  while (to > 0 && !IsWordByte(text_[to - 1]))
    --to;
  while (to > 0 && IsWordByte(text_[to - 1]))
    --to;
  return MoveTo(to);
}

LineChange LineBuffer::WordRight() {
  insert_ = false;
  const std::size_t length = text_.size();
  std::size_t to = pos_;
  while (to < length && IsWordByte(text_[to]))
    ++to;
  while (to < length && !IsWordByte(text_[to]))
    ++to;
  return MoveTo(to);
}

LineChange LineBuffer::DeleteToEnd() {
  insert_ = false;
  return Remove(pos_, text_.size());
}

LineChange LineBuffer::Erase() {
  insert_ = false;
  pos_ = 0;
  return Remove(0, text_.size());
}

LineChange LineBuffer::ToggleInsert() {
  insert_ = !insert_;
  return {};
}

LineChange LineBuffer::Tab() {
  // Blank by blank; the first one refused by the limit ends the tab. The echo
  // of the first blank reaches the end of the text, so it covers the others.
  LineChange change;
  for (std::size_t n = kTabWidth - pos_ % kTabWidth; n > 0; --n) {
    const LineChange blank = EnterByte(' ');
    if (blank.refused) {
      change.refused = true;
      break;
    }
    if (!change.rewriteFrom) change = blank;
  }
  return change;
}

LineChange LineBuffer::InsertOff() {
  insert_ = false;
  return {};
}

LineChange LineBuffer::Remove(std::size_t from, std::size_t to) {
  if (from >= to) return {};
  const std::size_t length = text_.size();
  text_.erase(from, to - from);
  return LineChange{.rewriteFrom = from, .oldLength = length};
}

LineChange LineBuffer::MoveTo(std::size_t pos) {
  pos_ = pos;
  return LineChange{.moved = true};
}

}  // namespace glyphsmith::console
