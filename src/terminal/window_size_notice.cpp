#include "terminal/window_size_notice.h"

#include <algorithm>
#include <string_view>

#include "console/cell.h"
#include "terminal/control_sequences.h"

namespace glyphsmith::terminal {

namespace {

// Binds the parts of a size, so that a line never ends inside one.
constexpr char kGlue = '\x01';

std::string Size(int cols, int rows, bool spaced) {
  const std::string by = spaced ? std::string{kGlue, 'x', kGlue} : std::string("x");
  return std::to_string(cols) + by + std::to_string(rows);
}

// The notice's wordings, longest first. A small window takes the first one that
// it shows whole, so that the size needed and the size it has stay readable.
std::vector<std::string> NoticeForms(int cols, int rows) {
  const std::string need = Size(console::kCols, console::kRows, true);
  const std::string have = Size(cols, rows, true);
  const std::string needTight = Size(console::kCols, console::kRows, false);
  const std::string haveTight = Size(cols, rows, false);
  return {
      "Glyphsmith needs a terminal of at least " + need + ". This one is " + have + ".",
      "Glyphsmith needs " + need + ". This one is " + have + ".",
      "Needs " + needTight + ". Is " + haveTight + ".",
      needTight + " / " + haveTight,
  };
}

// Greedy word wrap; a word longer than the width is split where it overflows.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    while (!word.empty()) {
      std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Whether no word of `text` is longer than `width`, so none would be split.
bool WordsFit(std::string_view text, std::size_t width) {
  std::size_t word = 0;
  for (const char c : text) {
    word = c == ' ' ? 0 : word + 1;
    if (word > width) return false;
  }
  return true;
}

}  // namespace

bool FitsPicture(int cols, int rows) {
  return (cols <= 0 || cols >= console::kCols) && (rows <= 0 || rows >= console::kRows);
}

std::vector<NoticeLine> LayoutSizeNotice(int cols, int rows) {
  std::vector<NoticeLine> placed;
  if (cols <= 0 || rows <= 0) return placed;
  const auto width = static_cast<std::size_t>(cols);
  const auto height = static_cast<std::size_t>(rows);
  const std::vector<std::string> forms = NoticeForms(cols, rows);
  // Where even the shortest does not fit whole, it is split and cut.
  std::vector<std::string> lines = Wrap(forms.back(), width);
  for (const std::string& form : forms) {
    std::vector<std::string> wrapped = Wrap(form, width);
    if (wrapped.size() <= height && WordsFit(form, width)) {
      lines = std::move(wrapped);
      break;
    }
  }
  if (lines.size() > height) lines.resize(height);
  for (std::string& line : lines)
    std::replace(line.begin(), line.end(), kGlue, ' ');
  const int shown = static_cast<int>(lines.size());
  const int top = (rows - shown) / 2 + 1;
  for (int i = 0; i < shown; ++i) {
    std::string& text = lines[static_cast<std::size_t>(i)];
    const int col = (cols - static_cast<int>(text.size())) / 2 + 1;
    placed.push_back({top + i, col, std::move(text)});
  }
  return placed;
}

std::string SizeNoticeBytes(int cols, int rows, std::string_view hideCursor) {
  std::string out = "\x1b[0m";
  out += hideCursor;
  out += "\x1b[H\x1b[2J";
  for (const NoticeLine& line : LayoutSizeNotice(cols, rows)) {
    AppendCursorTo(out, line.row, line.col);
    out += line.text;
  }
  return out;
}

}  // namespace glyphsmith::terminal
