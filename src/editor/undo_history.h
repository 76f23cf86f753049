#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "editor/editor_state.h"

namespace glyphsmith {

// The canvas's past, one step per key that changed it, so that steps can be
// taken back and done again. The history keeps a copy of the canvas as the
// latest step left it; a step is the difference between that copy and the
// canvas after the next key, so every way a key can change the canvas is
// covered without the commands knowing of the history.
//
// A step stores the cells it changed with their codes before and after, or,
// for a key that replaced the layers whole (a load, an import) or left them
// of another length, all three layers before and after. Undo and redo write
// those codes back; they never touch the pen, the brush or typing mode.
class UndoHistory {
 public:
  // Past either bound the oldest steps are dropped; the newest step is always
  // kept, however large.
  static constexpr std::size_t kMaxSteps = 10000;
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;

  // Forgets every step; `canvas` is the picture the history starts from.
  void Start(const Canvas& canvas);

  // The key being handled replaces the layers whole: its step records them
  // whole, and undoing it leaves the cursor where it is.
  void NoteWholePicture() { wholePending_ = true; }

  // How the key just handled stands to the keys around it. A long paste
  // arrives as several keys; the pieces after the first go on with it, and
  // what they change joins the step of the same paste.
  enum class KeyRun { kAlone, kBegins, kGoesOn };

  // Takes what changed since the latest step as a new one, dropping the steps
  // that could have been redone. Returns whether anything had changed.
  bool TakeStep(const Canvas& canvas, KeyRun run = KeyRun::kAlone);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }

  // Writes back the codes from before the latest step / after the step last
  // undone and returns the 1-based index of the first cell the step changed,
  // or nothing for a whole-layer step. Either all of the step is written or,
  // on a failure, nothing is and the history stays where it was. Called only
  // when CanUndo / CanRedo; the canvas must be as the history left it, which
  // TakeStep just before ensures.
  std::optional<int> Undo(Canvas& canvas);
  std::optional<int> Redo(Canvas& canvas);

  std::size_t undoSteps() const { return done_; }
  std::size_t redoSteps() const { return steps_.size() - done_; }
  // What the steps hold, as counted against kMaxBytes.
  std::size_t bytes() const { return bytes_; }

 private:
  // One cell's glyph, foreground code and background code.
  using CellCodes = std::array<char, 3>;
  struct CellChange {
    std::uint32_t offset;  // 0-based
    CellCodes before;
    CellCodes after;
  };
  struct WholeLayers {
    Canvas before;
    Canvas after;
  };
  struct Step {
    std::vector<CellChange> cells;  // in cell order; empty for a whole-layer step
    std::unique_ptr<WholeLayers> whole;
    std::size_t bytes = 0;
  };

  std::optional<int> Restore(Canvas& canvas, const Step& step, bool forward);
  void ReopenLatest() noexcept;
  void DropRedoSteps();
  void DropOldest();

  std::deque<Step> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) can be undone, the rest redone
  std::size_t bytes_ = 0;
  Canvas shadow_;  // the canvas as steps_[0, done_) leave it
  bool wholePending_ = false;
  // The latest step belongs to keys that the next one may go on with.
  bool latestOpen_ = false;
};

}  // namespace glyphsmith
