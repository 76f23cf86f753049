#include "terminal/terminal_output.h"

#include <algorithm>
#include <cstddef>

#include "console/page_damage.h"
#include "terminal/window_size_notice.h"

namespace glyphsmith::terminal {

void TerminalOutput::Start(const TerminalCaps& caps) {
  renderer_.emplace(caps);
  altScreen_ = !caps.enterAltScreen.empty();
}

// The frame's cells live in the console and change with its next write, so
// they are kept for a repaint and for the text left at the end. The frame
// after the one kept changes only in its damage, so only that is copied.
void TerminalOutput::Keep(const console::Frame& frame) {
  if (frame.cells == nullptr) {
    lastCells_ = console::BlankPage();
  } else if (haveFrame_ && frame.serial != 0 && frame.serial == lastFrame_.serial + 1) {
    for (int row = 1; row <= console::kRows; ++row) {
      const console::PageDamage::Span span = frame.damage.Row(row);
      if (span.empty()) continue;
      const auto from = static_cast<std::size_t>(console::CellOffset(row, span.first));
      const auto count = static_cast<std::size_t>(span.last - span.first + 1);
      std::copy_n(frame.cells->begin() + static_cast<std::ptrdiff_t>(from), count,
                  lastCells_.begin() + static_cast<std::ptrdiff_t>(from));
    }
  } else {
    lastCells_ = *frame.cells;
  }
  lastFrame_ = frame;
  lastFrame_.cells = &lastCells_;
  haveFrame_ = true;
}

void TerminalOutput::Invalidate(bool sizeRead) {
  if (sizeRead) noticeShown_ = false;
  repaintAll_ = true;
}

// Where the picture would not fit, the size notice is shown instead.
bool TerminalOutput::Paint() {
  out_.clear();
  const int cols = session_.cols();
  const int rows = session_.rows();
  if (!FitsPicture(cols, rows)) {
    if (!noticeShown_) out_ += SizeNoticeBytes(cols, rows, renderer_->caps().hideCursor);
    noticeShown_ = true;
    out_.append(static_cast<std::size_t>(lastFrame_.bells > 0 ? lastFrame_.bells : 0), '\a');
    repaintAll_ = true;
  } else {
    noticeShown_ = false;
    if (repaintAll_) {
      renderer_->Invalidate();
      repaintAll_ = false;
    }
    renderer_->Render(lastFrame_, out_);
  }
  // Bells ring once, when the frame that carries them is first shown.
  lastFrame_.bells = 0;
  return session_.Write(out_);
}

void TerminalOutput::LeaveText(LeftTextForm form) {
  if (!altScreen_) return;
  session_.Write(LeftText(lastCells_, lastFrame_.cursorRow, form));
}

}  // namespace glyphsmith::terminal
