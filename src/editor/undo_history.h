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
// taken back and done again. A step is the difference between the canvas as
// the latest step left it and the canvas after the next key, so every way a
// key can change the canvas is covered without the commands knowing of the
// history.
//
// The drawing commands change only the first 1920 codes of a layer, and only
// a load or an import changes what lies beyond them or a layer's length. So
// the history keeps a copy of those first codes and the layers' lengths
// alone, and a key costs the same however long a malformed picture's layers
// are. A step stores the codes it changed there, before and after, or, for a
// key that replaced the layers whole, all three layers before and after.
// Undo and redo write those codes back; they never touch the pen, the brush
// or typing mode.
class UndoHistory {
 public:
  // Past either bound the oldest steps are dropped. A step that is larger on
  // its own than kMaxBytes is not kept, and the steps before it go too: they
  // lead to a picture that could not be undone into.
  static constexpr std::size_t kMaxSteps = 10000;
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;

  // Forgets every step; `canvas` is the picture the history starts from.
  void Start(const Canvas& canvas);

  // The key being handled is about to replace the layers whole (a load, an
  // import); `canvas` is the picture before it. The key's step records the
  // layers whole, and undoing it leaves the cursor where it is. Only the
  // first note of a key counts: a later command of the same key (after an
  // error bar) starts from a picture the first one already changed.
  void NoteWholePicture(const Canvas& canvas);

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
  // What the steps hold, as counted against kMaxBytes: the codes of their
  // layers and changed cells. The few dozen bytes that each step takes to
  // keep them are not counted; kMaxSteps bounds those.
  std::size_t bytes() const { return bytes_; }

 private:
  using Lengths = std::array<std::size_t, 3>;
  // One code of one layer.
  struct CodeChange {
    std::uint16_t offset;  // 0-based, below 1920
    std::uint8_t layer;    // 0 glyphs, 1 foreCodes, 2 backCodes
    char before;
    char after;
  };
  struct WholeLayers {
    Canvas before;
    Canvas after;
  };
  struct Step {
    std::vector<CodeChange> changes;  // in cell order; empty for a whole-layer step
    std::unique_ptr<WholeLayers> whole;
    std::size_t bytes = 0;
  };

  void ForgetNote() noexcept;
  bool HeadsDiffer(const Canvas& canvas) const;
  std::vector<CodeChange> ChangedCodes(const Canvas& canvas) const;
  std::optional<int> Restore(Canvas& canvas, const Step& step, bool forward);
  void ReopenLatest() noexcept;
  void DropRedoSteps();
  void DropOldest();

  std::deque<Step> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) can be undone, the rest redone
  std::size_t bytes_ = 0;
  // The first 1920 codes of each layer (fewer in a shorter layer) and every
  // layer's whole length, as steps_[0, done_) leave the canvas.
  Canvas heads_;
  Lengths lengths_{};
  bool wholePending_ = false;
  // The picture before the noted key: whether the key changed it at all, and
  // all of it, if it can be kept (within kMaxBytes, and with the layers'
  // lengths that the history knows).
  KeptPicture noted_;
  std::unique_ptr<Canvas> wholeBefore_;
  // The latest step belongs to keys that the next one may go on with.
  bool latestOpen_ = false;
};

}  // namespace glyphsmith
