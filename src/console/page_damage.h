#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/cell.h"

namespace glyphsmith::console {

// The cells of a page that may have changed since an earlier moment, as one
// run of columns per row (two writes far apart on one row make one long run).
// It may hold more than what changed, never less: a cell outside it is known
// to be as it was, which is what lets the renderer skip it.
class PageDamage {
 public:
  // Columns first..last of a row; empty when first > last.
  struct Span {
    int first = kCols + 1;
    int last = 0;
    bool empty() const { return first > last; }
  };

  // Columns firstCol..lastCol of `row`, all 1-based and in range.
  void Add(int row, int firstCol, int lastCol) {
    Run& run = rows_[static_cast<std::size_t>(row - 1)];
    run.first = std::min(run.first, static_cast<std::uint8_t>(firstCol));
    run.last = std::max(run.last, static_cast<std::uint8_t>(lastCol));
  }
  void AddRows(int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row)
      Add(row, 1, kCols);
  }
  void AddAll() { AddRows(1, kRows); }
  void Clear() { rows_.fill(Run{}); }

  Span Row(int row) const {
    const Run& run = rows_[static_cast<std::size_t>(row - 1)];
    return Span{run.first, run.last};
  }

 private:
  // Bytes, so that a frame that carries the damage stays small to copy.
  struct Run {
    std::uint8_t first = kCols + 1;
    std::uint8_t last = 0;
  };
  std::array<Run, kRows> rows_{};
};

}  // namespace glyphsmith::console
