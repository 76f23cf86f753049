#include "editor/undo_history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "errors/failure.h"

namespace glyphsmith {

namespace {

// Cells can be compared one by one only while every layer keeps its length;
// anything else (a load of a malformed picture) is stored whole.
bool SameLengths(const Canvas& a, const Canvas& b) {
  return a.glyphs.size() == b.glyphs.size() && a.foreCodes.size() == b.foreCodes.size() &&
         a.backCodes.size() == b.backCodes.size() && a.glyphs.size() == a.foreCodes.size() &&
         a.glyphs.size() == a.backCodes.size();
}

constexpr std::size_t kBlock = 64;

bool BlockDiffers(const Canvas& a, const Canvas& b, std::size_t start, std::size_t length) {
  return std::memcmp(a.glyphs.data() + start, b.glyphs.data() + start, length) != 0 ||
         std::memcmp(a.foreCodes.data() + start, b.foreCodes.data() + start, length) != 0 ||
         std::memcmp(a.backCodes.data() + start, b.backCodes.data() + start, length) != 0;
}

std::size_t LayerBytes(const Canvas& canvas) {
  return canvas.glyphs.capacity() + canvas.foreCodes.capacity() + canvas.backCodes.capacity();
}

void SwapLayers(Canvas& a, Canvas& b) noexcept {
  a.glyphs.swap(b.glyphs);
  a.foreCodes.swap(b.foreCodes);
  a.backCodes.swap(b.backCodes);
}

void WriteCell(Canvas& canvas, std::size_t offset, const std::array<char, 3>& codes) noexcept {
  canvas.glyphs[offset] = codes[0];
  canvas.foreCodes[offset] = codes[1];
  canvas.backCodes[offset] = codes[2];
}

}  // namespace

void UndoHistory::Start(const Canvas& canvas) {
  Canvas copy = canvas;
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  wholePending_ = false;
  latestOpen_ = false;
  SwapLayers(shadow_, copy);
}

// Everything the step needs is built before the history changes, so a failure
// (memory) leaves the history as it was and the next key finds the same
// difference again.
bool UndoHistory::TakeStep(const Canvas& canvas, KeyRun run) {
  const bool whole = std::exchange(wholePending_, false);
  const bool goesOn = std::exchange(latestOpen_, false) && run == KeyRun::kGoesOn;
  if (canvas == shadow_) {
    latestOpen_ = goesOn;
    return false;
  }
  // The latest step is taken back into the shadow, so the one built now
  // holds both what it held and this key's change. Should building it fail,
  // the next key's step holds them all.
  if (goesOn) ReopenLatest();

  Step step;
  Canvas next;
  if (whole || !SameLengths(canvas, shadow_)) {
    step.whole = std::make_unique<WholeLayers>(WholeLayers{shadow_, canvas});
    next = canvas;
    step.bytes =
        sizeof(WholeLayers) + LayerBytes(step.whole->before) + LayerBytes(step.whole->after);
  } else {
    // Most keys change one cell: whole blocks are compared first, and only a
    // block that differs is looked at cell by cell.
    const std::size_t cells = canvas.glyphs.size();
    for (std::size_t start = 0; start < cells; start += kBlock) {
      const std::size_t end = std::min(cells, start + kBlock);
      if (!BlockDiffers(canvas, shadow_, start, end - start)) continue;
      for (std::size_t i = start; i < end; ++i) {
        const CellCodes before{shadow_.glyphs[i], shadow_.foreCodes[i], shadow_.backCodes[i]};
        const CellCodes after{canvas.glyphs[i], canvas.foreCodes[i], canvas.backCodes[i]};
        if (before != after) step.cells.push_back({static_cast<std::uint32_t>(i), before, after});
      }
    }
    step.cells.shrink_to_fit();
    step.bytes = step.cells.capacity() * sizeof(CellChange);
  }
  step.bytes += sizeof(Step);

  DropRedoSteps();
  const std::size_t stepBytes = step.bytes;
  steps_.push_back(std::move(step));
  bytes_ += stepBytes;
  ++done_;
  const Step& taken = steps_.back();
  if (taken.whole) {
    SwapLayers(shadow_, next);
  } else {
    for (const CellChange& change : taken.cells)
      WriteCell(shadow_, change.offset, change.after);
  }
  DropOldest();
  latestOpen_ = run != KeyRun::kAlone;
  return true;
}

void UndoHistory::ReopenLatest() noexcept {
  if (done_ == 0 || done_ != steps_.size()) return;
  Step& latest = steps_.back();
  if (latest.whole) {
    SwapLayers(shadow_, latest.whole->before);
  } else {
    for (const CellChange& change : latest.cells)
      WriteCell(shadow_, change.offset, change.before);
  }
  bytes_ -= latest.bytes;
  steps_.pop_back();
  --done_;
}

std::optional<int> UndoHistory::Undo(Canvas& canvas) {
  latestOpen_ = false;
  const std::optional<int> first = Restore(canvas, steps_[done_ - 1], /*forward=*/false);
  --done_;
  return first;
}

std::optional<int> UndoHistory::Redo(Canvas& canvas) {
  latestOpen_ = false;
  const std::optional<int> first = Restore(canvas, steps_[done_], /*forward=*/true);
  ++done_;
  return first;
}

std::optional<int> UndoHistory::Restore(Canvas& canvas, const Step& step, bool forward) {
  if (step.whole) {
    Canvas restored;
    Canvas copy;
    try {
      restored = forward ? step.whole->after : step.whole->before;
      copy = restored;
    } catch (const std::bad_alloc&) {
      Fail(FailureCode::kOutOfStringSpace);  // the layers are texts
    }
    SwapLayers(canvas, restored);
    SwapLayers(shadow_, copy);
    return std::nullopt;
  }
  // A canvas changed behind the history's back could be shorter than the
  // cells the step names; nothing is written then.
  for (const CellChange& change : step.cells) {
    if (change.offset >= canvas.glyphs.size() || change.offset >= canvas.foreCodes.size() ||
        change.offset >= canvas.backCodes.size()) {
      Fail(FailureCode::kIllegalFunctionCall);
    }
  }
  for (const CellChange& change : step.cells) {
    const CellCodes& codes = forward ? change.after : change.before;
    WriteCell(canvas, change.offset, codes);
    WriteCell(shadow_, change.offset, codes);
  }
  return static_cast<int>(step.cells.front().offset) + 1;
}

void UndoHistory::DropRedoSteps() {
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
  }
}

void UndoHistory::DropOldest() {
  while (steps_.size() > 1 && (steps_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
    --done_;
  }
}

}  // namespace glyphsmith
