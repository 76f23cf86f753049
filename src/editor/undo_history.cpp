#include "editor/undo_history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "editor/canvas.h"
#include "errors/failure.h"

namespace glyphsmith {

namespace {

constexpr std::array<std::string Canvas::*, 3> kLayers = {&Canvas::glyphs, &Canvas::foreCodes,
                                                          &Canvas::backCodes};
constexpr auto kHeadCodes = static_cast<std::size_t>(kCanvasCells);

std::size_t HeadLength(const std::string& layer) {
  return std::min(layer.size(), kHeadCodes);
}

std::array<std::size_t, 3> LengthsOf(const Canvas& canvas) {
  return {canvas.glyphs.size(), canvas.foreCodes.size(), canvas.backCodes.size()};
}

std::size_t CodesIn(const Canvas& canvas) {
  return canvas.glyphs.size() + canvas.foreCodes.size() + canvas.backCodes.size();
}

Canvas HeadsOf(const Canvas& canvas) {
  Canvas heads;
  for (std::string Canvas::*layer : kLayers) {
    const std::string& whole = canvas.*layer;
    heads.*layer = whole.substr(0, HeadLength(whole));
  }
  return heads;
}

void SwapLayers(Canvas& a, Canvas& b) noexcept {
  a.glyphs.swap(b.glyphs);
  a.foreCodes.swap(b.foreCodes);
  a.backCodes.swap(b.backCodes);
}

constexpr std::size_t kBlock = 64;

bool BlockDiffers(const std::string& a, const std::string& b, std::size_t start, std::size_t end) {
  return end > start && std::memcmp(a.data() + start, b.data() + start, end - start) != 0;
}

}  // namespace

void UndoHistory::Start(const Canvas& canvas) {
  Canvas heads = HeadsOf(canvas);
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  ForgetNote();
  latestOpen_ = false;
  SwapLayers(heads_, heads);
  lengths_ = LengthsOf(canvas);
}

// The canvas's first codes may already hold this key's drawing (a stamp that
// failed and whose error bar was taken away with "l"); the step begins where
// the history stands, so they are taken from the heads. Beyond them nothing
// but a load or an import writes.
void UndoHistory::NoteWholePicture(const Canvas& canvas) {
  if (wholePending_) return;
  wholePending_ = true;
  noted_ = KeptPicture();
  noted_.Keep(canvas);
  if (LengthsOf(canvas) != lengths_ || CodesIn(canvas) > kMaxBytes) return;
  auto before = std::make_unique<Canvas>(canvas);
  for (std::string Canvas::*layer : kLayers)
    (*before.*layer).replace(0, (heads_.*layer).size(), heads_.*layer);
  wholeBefore_ = std::move(before);
}

void UndoHistory::ForgetNote() noexcept {
  wholePending_ = false;
  wholeBefore_.reset();
}

bool UndoHistory::HeadsDiffer(const Canvas& canvas) const {
  for (std::string Canvas::*layer : kLayers) {
    const std::string& head = heads_.*layer;
    if (std::memcmp(head.data(), (canvas.*layer).data(), head.size()) != 0) return true;
  }
  return false;
}

// Most keys change one cell: blocks are compared first, and only a block that
// differs is looked at code by code.
std::vector<UndoHistory::CodeChange> UndoHistory::ChangedCodes(const Canvas& canvas) const {
  std::vector<CodeChange> changes;
  for (std::size_t start = 0; start < kHeadCodes; start += kBlock) {
    const std::size_t end = start + kBlock;
    bool differs = false;
    for (std::string Canvas::*layer : kLayers) {
      const std::string& head = heads_.*layer;
      differs = differs || BlockDiffers(head, canvas.*layer, start, std::min(end, head.size()));
    }
    if (!differs) continue;
    for (std::size_t i = start; i < end; ++i) {
      for (std::uint8_t l = 0; l < kLayers.size(); ++l) {
        const std::string& head = heads_.*kLayers[l];
        if (i >= head.size() || head[i] == (canvas.*kLayers[l])[i]) continue;
        changes.push_back({static_cast<std::uint16_t>(i), l, head[i], (canvas.*kLayers[l])[i]});
      }
    }
  }
  changes.shrink_to_fit();
  return changes;
}

// Everything the step needs is built before the history changes, so a failure
// (memory) leaves the history as it was, the noted picture included, and the
// next key finds the same difference again.
bool UndoHistory::TakeStep(const Canvas& canvas, KeyRun run) {
  const bool goesOn = std::exchange(latestOpen_, false) && run == KeyRun::kGoesOn;
  // A noted command that left the layers as they were (a prompt cancelled, a
  // file that would not open) makes this an ordinary key: what it drew before
  // the command is still its step.
  if (wholePending_ && noted_.Holds(canvas)) ForgetNote();
  const bool whole = wholePending_ || LengthsOf(canvas) != lengths_;
  if (!whole && !HeadsDiffer(canvas)) {
    latestOpen_ = goesOn;
    return false;
  }
  if (whole && (!wholeBefore_ || CodesIn(*wholeBefore_) + CodesIn(canvas) > kMaxBytes)) {
    Start(canvas);
    return true;
  }
  // The latest step is taken back into the heads, so the one built now
  // holds both what it held and this key's change. Should building it fail,
  // the next key's step holds them all.
  if (goesOn) ReopenLatest();

  Step step;
  Canvas nextHeads;
  if (whole) {
    step.whole = std::make_unique<WholeLayers>(WholeLayers{*wholeBefore_, canvas});
    nextHeads = HeadsOf(canvas);
    step.bytes = CodesIn(step.whole->before) + CodesIn(step.whole->after);
  } else {
    step.changes = ChangedCodes(canvas);
    step.bytes = step.changes.size() * sizeof(CodeChange);
  }

  DropRedoSteps();
  const std::size_t stepBytes = step.bytes;
  steps_.push_back(std::move(step));
  bytes_ += stepBytes;
  ++done_;
  const Step& taken = steps_.back();
  if (taken.whole) {
    SwapLayers(heads_, nextHeads);
    lengths_ = LengthsOf(canvas);
  } else {
    for (const CodeChange& change : taken.changes)
      (heads_.*kLayers[change.layer])[change.offset] = change.after;
  }
  ForgetNote();
  DropOldest();
  latestOpen_ = run != KeyRun::kAlone;
  return true;
}

void UndoHistory::ReopenLatest() noexcept {
  if (done_ == 0 || done_ != steps_.size()) return;
  Step& latest = steps_.back();
  if (latest.whole) return;  // a paste never replaces the layers
  for (const CodeChange& change : latest.changes)
    (heads_.*kLayers[change.layer])[change.offset] = change.before;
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
    Canvas heads;
    try {
      restored = forward ? step.whole->after : step.whole->before;
      heads = HeadsOf(restored);
    } catch (const std::bad_alloc&) {
      Fail(FailureCode::kOutOfStringSpace);  // the layers are texts
    }
    SwapLayers(canvas, restored);
    SwapLayers(heads_, heads);
    lengths_ = LengthsOf(canvas);
    return std::nullopt;
  }
  // A canvas changed behind the history's back could be shorter than the
  // cells the step names; nothing is written then.
  for (const CodeChange& change : step.changes) {
    if (change.offset >= (canvas.*kLayers[change.layer]).size()) {
      Fail(FailureCode::kIllegalFunctionCall);
    }
  }
  for (const CodeChange& change : step.changes) {
    const char code = forward ? change.after : change.before;
    (canvas.*kLayers[change.layer])[change.offset] = code;
    (heads_.*kLayers[change.layer])[change.offset] = code;
  }
  return static_cast<int>(step.changes.front().offset) + 1;
}

void UndoHistory::DropRedoSteps() {
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
  }
}

void UndoHistory::DropOldest() {
  while (steps_.size() > kMaxSteps || bytes_ > kMaxBytes) {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
    --done_;
  }
}

}  // namespace glyphsmith
