/*
 * Decides whether the window can hold the picture and, where it cannot, builds the bytes of a
 * centred message giving the needed and actual sizes. The text is wrapped to the window's width,
 * cut to its height and placed line by line, and the output clears the screen before drawing it.
 */
#include "console/window_size_notice.h"

#include <algorithm>

#include "console/cell.h"
#include "console/control_sequences.h"

namespace glyphsmith::console {

namespace {

std::string NoticeText(int cols, int rows) {
  return "Glyphsmith needs a terminal of at least " + std::to_string(kCols) + " x " +
         std::to_string(kRows) + ". This one is " + std::to_string(cols) + " x " +
         std::to_string(rows) + ".";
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
      // The extra one is the joining space. The min keeps the unsigned subtraction from wrapping:
      // at width 10 a line of 10 leaves room 0, not a huge number.
      std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        // Needs a width above zero, or the word would never shrink; LayoutSizeNotice returns early
        // for such sizes.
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

}  // namespace

bool FitsPicture(int cols, int rows) {
  // A dimension of zero or less counts as fitting, so an unreported size does not block the
  // picture.
  return (cols <= 0 || cols >= kCols) && (rows <= 0 || rows >= kRows);
}

std::vector<NoticeLine> LayoutSizeNotice(int cols, int rows) {
  std::vector<NoticeLine> placed;
  if (cols <= 0 || rows <= 0) return placed;
  std::vector<std::string> lines = Wrap(NoticeText(cols, rows), static_cast<std::size_t>(cols));
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  const int height = static_cast<int>(lines.size());
  // Positions are 1-based: 3 lines in 10 rows start at row 4.
  const int top = (rows - height) / 2 + 1;
  for (int i = 0; i < height; ++i) {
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

}  // namespace glyphsmith::console
