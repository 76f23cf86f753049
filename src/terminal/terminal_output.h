#pragma once

#include <optional>
#include <string>

#include "console/cell.h"
#include "console/frame.h"
#include "terminal/frame_renderer.h"
#include "terminal/left_text.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_session.h"

namespace glyphsmith::terminal {

// The display side of the session: frames kept, turned into bytes by the
// renderer (or the size notice, where the picture would not fit) and written
// to the terminal, and the text left on the normal screen at the end.
class TerminalOutput {
 public:
  explicit TerminalOutput(TerminalSession& session) : session_(session) {}

  void Start(const TerminalCaps& caps);
  bool haveFrame() const { return haveFrame_; }

  // Keeps what the frame shows, for the next paint.
  void Keep(const console::Frame& frame);
  // The display's content is unknown; after a new size, the notice is shown
  // again where it is needed.
  void Invalidate(bool sizeRead);
  // Brings the display up to the kept frame. Returns false when the terminal
  // took no output.
  bool Paint();
  // Writes the text of the kept frame again on the normal screen, where the
  // alternate screen took it away.
  void LeaveText(LeftTextForm form);

 private:
  TerminalSession& session_;
  std::optional<FrameRenderer> renderer_;
  bool altScreen_ = false;
  // The display's content is unknown (start, resume, resize, after the size
  // notice): the next paint starts from scratch, which clears the screen.
  bool repaintAll_ = true;
  bool noticeShown_ = false;

  // The last frame asked for, kept to repaint after a resize or resume.
  console::PageCells lastCells_ = console::BlankPage();
  console::Frame lastFrame_{};
  bool haveFrame_ = false;
  std::string out_;
};

}  // namespace glyphsmith::terminal
